#pragma once
// The toolkit's style with edges that can be seen: the style's own edges of check boxes,
// fields, frames and buttons are about as light as the window (Fusion's dark unticked box is
// 1.2:1 on its window), so an enabled control hardly stands out. Enabled controls get an edge
// in EdgeColour; disabled ones keep the style's faint one, so that the two still differ.

#include <QProxyStyle>

class TReadableStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over the style named key; the application's default style where key is empty.
    explicit TReadableStyle(const QString& key = {});

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

#include "TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kelvo::documents {

QString DecodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder("CP949");
    return decoder.decode(bytes);
}

QByteArray EncodeText(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    QStringEncoder encoder("CP949");
    return encoder.encode(text);
}

} // namespace kelvo::documents

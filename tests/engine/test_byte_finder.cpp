// TByteFinder against a plain byte-by-byte search, around its 64-byte blocks.

#include "ByteFinder.h"

#include <QTest>

#include <random>

using namespace kelvo;

class TestByteFinder : public QObject {
    Q_OBJECT

private slots:
    void findsEveryMatchInOrder_data();
    void findsEveryMatchInOrder();
    void skipsAheadLikeThePlainSearch();
};

namespace {

using TBreakFinder = TByteFinder<'\r', '\n'>;

std::size_t PlainNext(std::string_view text, std::size_t from)
{
    const std::size_t found = text.find_first_of("\r\n", from);
    return found == std::string_view::npos ? text.size() : found;
}

QByteArray TextWithBreaksAt(int size, const QList<int>& breaks)
{
    QByteArray text(size, 'a');
    for (int i = 0; i < size; ++i)
        text[i] = char(0x80 + i % 0x7f); // never CR or LF
    for (const int at : breaks)
        text[at] = at % 2 ? '\r' : '\n';
    return text;
}

} // namespace

void TestByteFinder::findsEveryMatchInOrder_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short, none") << TextWithBreaksAt(10, {});
    QTest::newRow("short") << TextWithBreaksAt(10, {0, 9});
    QTest::newRow("one block less one") << TextWithBreaksAt(63, {62});
    QTest::newRow("one block") << TextWithBreaksAt(64, {63});
    QTest::newRow("one block and one") << TextWithBreaksAt(65, {64});
    QTest::newRow("block edges") << TextWithBreaksAt(300, {0, 63, 64, 127, 128, 191, 255, 256, 299});
    QTest::newRow("long, none") << TextWithBreaksAt(300, {});
    QTest::newRow("every byte") << QByteArray(200, '\n');
    QTest::newRow("nothing before the last") << TextWithBreaksAt(200, {199});
}

void TestByteFinder::findsEveryMatchInOrder()
{
    QFETCH(QByteArray, text);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    TBreakFinder finder(view);
    for (std::size_t from = 0; from <= view.size(); ++from)
        QCOMPARE(finder.Next(from), PlainNext(view, from));
}

void TestByteFinder::skipsAheadLikeThePlainSearch()
{
    std::mt19937 random(64);
    for (int round = 0; round < 500; ++round) {
        QByteArray text(int(random() % 400), 'x');
        for (char& c : text)
            c = random() % 20 == 0 ? "\r\n"[random() % 2] : char(random() % 256 | 0x10);
        const std::string_view view(text.constData(), std::size_t(text.size()));
        TBreakFinder finder(view);
        for (std::size_t from = 0; from <= view.size(); from += random() % 150)
            QCOMPARE(finder.Next(from), PlainNext(view, from));
    }
}

QTEST_APPLESS_MAIN(TestByteFinder)
#include "test_byte_finder.moc"

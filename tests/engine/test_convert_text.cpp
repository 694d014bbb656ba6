#include "ByteText.h"
#include "ConvertText.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kelvo;
using namespace kelvo::test;

class TestConvertText : public QObject {
    Q_OBJECT

private slots:
    void passes_data();
    void passes();
    void firstByteClass_data();
    void firstByteClass();
    void valueToCount_data();
    void valueToCount();
};

namespace {

void AddRow(const char* name, const QByteArrayList& input, const TConvertOptions& options,
            const QByteArrayList& output)
{
    QTest::newRow(name) << CrLfText(input) << options << CrLfText(output);
}

TConvertOptions Join(bool skipSpace, bool skipDigit, bool skipSymbol, bool addSpace)
{
    return {.JoinLines = true, .JoinSkipSpaceStart = skipSpace, .JoinSkipDigitStart = skipDigit,
            .JoinSkipSymbolStart = skipSymbol, .JoinAddSpace = addSpace};
}

TConvertOptions JoinSkipping(std::vector<ByteString> prefixes)
{
    return {.JoinLines = true, .JoinSkipPrefixes = true, .SkipPrefixes = std::move(prefixes)};
}

const TConvertOptions noPass;
const TConvertOptions joinOnly = Join(false, false, false, false);
const TConvertOptions skipDigit = Join(false, true, false, false);
const TConvertOptions addSpace = Join(false, false, false, true);
const TConvertOptions collapse{.CollapseBlankLines = true};

TConvertOptions Leading(std::int32_t count)
{
    return {.RemoveLeadingSpaces = true, .LeadingSpaceCount = count};
}

TConvertOptions Tabs(std::int32_t count)
{
    return {.ExpandTabs = true, .TabSpaceCount = count};
}

} // namespace

void TestConvertText::passes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TConvertOptions>("options");
    QTest::addColumn<QByteArray>("result");

    QTest::newRow("no pass: breaks become CR LF") << QByteArray("a\nb\rc") << noPass << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("no pass: empty text") << QByteArray() << noPass << QByteArray();
    QTest::newRow("no pass: NUL ends the text") << QByteArray("a\r\nb\0c\r\n", 8) << noPass << QByteArray("a\r\nb\r\n");

    AddRow("leading spaces 2", {"    x", " x", "  ", "\t  x", "  x"}, Leading(2), {"  x", " x", "", "\t  x", "x"});
    AddRow("leading spaces 2, line shorter", {" "}, Leading(2), {" "});
    AddRow("leading spaces, count 0", {"  x"}, Leading(0), {"  x"});
    AddRow("leading spaces, count -1", {"  x"}, Leading(-1), {"  x"});
    AddRow("leading spaces, count unticked", {"  x"}, TConvertOptions{.LeadingSpaceCount = 2}, {"  x"});
    {
        TConvertOptions both = Leading(2);
        both.ExpandTabs = true;
        both.TabSpaceCount = 4;
        AddRow("leading spaces 2, then tabs 4", {"\tx", "  \ty"}, both, {"    x", "    y"});
    }
    AddRow("tabs 3, whatever the column", {"a\tb\t"}, Tabs(3), {"a   b   "});
    AddRow("tabs 1", {"\t\ta"}, Tabs(1), {"  a"});
    AddRow("tabs, count 0", {"a\tb"}, Tabs(0), {"a\tb"});
    AddRow("tabs, count -3", {"a\tb"}, Tabs(-3), {"a\tb"});

    AddRow("collapse: inner run", {"a", "", "  ", "", "b"}, collapse, {"a", "", "b"});
    AddRow("collapse: first blank line kept unchanged", {"a", "  ", "", "b"}, collapse, {"a", "  ", "b"});
    AddRow("collapse: runs at both ends", {"", "", "a", "", "", ""}, collapse, {"", "a", ""});
    AddRow("collapse: control bytes are blank", {"a", "\x0c", "\t\x1a", "b"}, collapse, {"a", "\x0c", "b"});

    AddRow("join: two paragraphs", {"a", "b", "", "c", "d"}, joinOnly, {"ab", "cd"});
    AddRow("join: last paragraph emitted", {"a", "b"}, joinOnly, {"ab"});
    AddRow("join: trailing blank line", {"a", ""}, joinOnly, {"a", ""});
    AddRow("join: starts with a blank line", {"", "a", "b"}, joinOnly, {"", "ab"});
    AddRow("join: starts with a break line", {"1. a", "b"}, skipDigit, {"", "1. ab"});
    AddRow("join: run of blank lines", {"a", "", "", "", "b"}, joinOnly, {"a", "", "", "b"});
    AddRow("join: blank line bytes begin the paragraph", {"a", " ", "  ", "b"}, joinOnly, {"a", " ", "  b"});
    AddRow("join: one blank line", {"a", "  ", "b"}, joinOnly, {"a", "  b"});
    AddRow("join: blank line before a break line", {"a", "", "1. x"}, skipDigit, {"a", "", "1. x"});
    AddRow("join, space: paragraphs", {"a", "b", "", "c"}, addSpace, {" a b", " c"});
    AddRow("join, space: after blank bytes", {"a", "  ", "b"}, addSpace, {" a", "   b"});
    AddRow("join, space: never before a break line", {"a", "1. b", "c"}, Join(false, true, false, true),
           {" a", "1. b c"});
    QTest::newRow("join: empty text") << QByteArray() << joinOnly << QByteArray("\r\n");
    AddRow("join: one empty line", {""}, joinOnly, {"", ""});
    AddRow("join: one blank line", {"  "}, joinOnly, {"", "  "});
    AddRow("join: all spaces kept", {"a  ", "  b"}, joinOnly, {"a    b"});

    AddRow("start string", {"a", "#b"}, JoinSkipping({"#"}), {"a", "#b"});
    AddRow("start string, switch clear", {"a", "#b"}, TConvertOptions{.JoinLines = true, .SkipPrefixes = {"#"}},
           {"a#b"});
    AddRow("start string empty", {"a", "#b"}, JoinSkipping({""}), {"a#b"});
    AddRow("start string case-sensitive", {"a", "qb"}, JoinSkipping({"Q"}), {"aqb"});
    AddRow("start string longer than the line", {"a", "ab"}, JoinSkipping({"abc"}), {"aab"});
    AddRow("start string before class", {"a", "xy", "z"}, JoinSkipping({"", "q", "x"}), {"a", "xyz"});
    {
        TConvertOptions expanded = JoinSkipping({"  #"});
        expanded.ExpandTabs = true;
        expanded.TabSpaceCount = 2;
        AddRow("start string seen after tab expansion", {"a", "\t#b", "\tc"}, expanded, {"a", "  #b  c"});
        expanded.SkipPrefixes = {"\t"};
        AddRow("start string tab gone after expansion", {"a", "\tb"}, expanded, {"a  b"});
        expanded.SkipPrefixes = {"   "};
        AddRow("start string spans two tabs", {"a", "\t\tb", "\tc"}, expanded, {"a", "    b  c"});
    }

    AddRow("class: tab is a symbol", {"a", "\tb"}, Join(false, false, true, false), {"a", "\tb"});
    AddRow("class: tab is not a space", {"a", "\tb"}, Join(true, false, false, false), {"a\tb"});
    {
        TConvertOptions expanded = Join(true, false, false, false);
        expanded.ExpandTabs = true;
        expanded.TabSpaceCount = 2;
        AddRow("class: expanded tab is a space", {"a", "\tb"}, expanded, {"a", "  b"});
    }

    const TConvertOptions example{.RemoveLeadingSpaces = true, .LeadingSpaceCount = 2, .ExpandTabs = true,
                                  .TabSpaceCount = 4, .CollapseBlankLines = true, .JoinLines = true,
                                  .JoinAddSpace = true};
    QTest::newRow("worked example") << QByteArray("  one\r\n  two\r\n\r\n\r\n\tthree\r\nfour") << example
                                    << CrLfText({" one two", "     three four"});
}

void TestConvertText::passes()
{
    QFETCH(QByteArray, text);
    QFETCH(TConvertOptions, options);
    QFETCH(QByteArray, result);
    QCOMPARE(Bytes(ConvertText(View(text), options)), result);
}

void TestConvertText::firstByteClass_data()
{
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<QByteArray>("byteClass");

    const struct { int byte; const char* byteClass; } rows[] = {
        {0x01, "symbol"}, {0x09, "symbol"}, {0x1f, "symbol"}, {0x20, "space"}, {0x21, "symbol"},
        {0x2f, "symbol"}, {0x30, "digit"}, {0x39, "digit"}, {0x3a, "symbol"}, {0x40, "symbol"},
        {0x41, "none"}, {0x5a, "none"}, {0x5b, "symbol"}, {0x5f, "symbol"}, {0x60, "none"},
        {0x61, "none"}, {0x7a, "none"}, {0x7b, "symbol"}, {0x7f, "symbol"}, {0x80, "none"},
        {0xa1, "none"}, {0xb0, "none"}, {0xfe, "none"}, {0xff, "none"},
    };
    for (const auto& row : rows)
        QTest::addRow("0x%02x", row.byte) << row.byte << QByteArray(row.byteClass);
}

// A line is kept apart exactly when the field of its first byte's class is set.
void TestConvertText::firstByteClass()
{
    QFETCH(int, firstByte);
    QFETCH(QByteArray, byteClass);
    const QByteArray line = QByteArray(1, char(firstByte)) + "\xa1\xa1x";
    const QByteArray joined = CrLfText({"a" + line});
    const QByteArray apart = CrLfText({"a", line});
    const struct { const char* field; TConvertOptions options; } fields[] = {
        {"space", Join(true, false, false, false)},
        {"digit", Join(false, true, false, false)},
        {"symbol", Join(false, false, true, false)},
        {"every", Join(true, true, true, false)},
    };
    for (const auto& [field, options] : fields) {
        const bool keptApart = byteClass != "none" && (byteClass == field || qstrcmp(field, "every") == 0);
        QCOMPARE(Bytes(ConvertText(View(CrLfText({"a", line})), options)), keptApart ? apart : joined);
    }
}

void TestConvertText::valueToCount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("count");

    QTest::newRow("100") << 100.0 << 100;
    QTest::newRow("0.99") << 0.99 << 0;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("3.9") << 3.9 << 3;
    QTest::newRow("-2.7") << -2.7 << -2;
    QTest::newRow("too large") << 1e12 << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("too small") << -1e12 << std::numeric_limits<std::int32_t>::min();
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestConvertText::valueToCount()
{
    QFETCH(double, value);
    QFETCH(int, count);
    QCOMPARE(ValueToCount(value), count);
}

QTEST_APPLESS_MAIN(TestConvertText)
#include "test_convert_text.moc"

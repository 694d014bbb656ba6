#include "CommandLine.h"

#include <QTest>

using namespace kelvo;
using namespace kelvo::cli;

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void readsOutputAndForce();
    void helpAndVersionSkipChecks();
};

namespace {

TCommandLine Parse(const QByteArrayList& args)
{
    std::vector<std::string_view> views;
    for (const QByteArray& arg : args)
        views.emplace_back(arg.constData(), std::size_t(arg.size()));
    return ParseCommandLine(views);
}

std::vector<std::string> Strings(const QByteArrayList& list)
{
    std::vector<std::string> strings;
    for (const QByteArray& s : list)
        strings.push_back(s.toStdString());
    return strings;
}

} // namespace

void TestCommandLine::parses_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<TConvertOptions>("options");
    QTest::addColumn<QByteArrayList>("files");

    const TConvertOptions counts{.RemoveLeadingSpaces = true, .LeadingSpaceCount = 2, .ExpandTabs = true,
                                 .TabSpaceCount = 4, .SkipPrefixes = {}};
    QTest::newRow("long with =") << QByteArrayList{"--remove-leading-spaces=2", "--expand-tabs=4"} << counts
                                 << QByteArrayList{};
    QTest::newRow("long, value after") << QByteArrayList{"--remove-leading-spaces", "2", "--expand-tabs", "4"}
                                       << counts << QByteArrayList{};
    QTest::newRow("short, value after") << QByteArrayList{"-l", "2", "-t", "4"} << counts << QByteArrayList{};
    QTest::newRow("short, value attached") << QByteArrayList{"-l2", "-t004"} << counts << QByteArrayList{};
    QTest::newRow("count 0 leaves the pass to the engine")
        << QByteArrayList{"-t", "0"} << TConvertOptions{.ExpandTabs = true, .TabSpaceCount = 0, .SkipPrefixes = {}}
        << QByteArrayList{};
    QTest::newRow("every switch")
        << QByteArrayList{"-b", "--join-lines", "--skip-space-start", "--skip-digit-start", "--skip-symbol-start",
                          "--add-space"}
        << TConvertOptions{.CollapseBlankLines = true, .JoinLines = true, .JoinSkipSpaceStart = true,
                           .JoinSkipDigitStart = true, .JoinSkipSymbolStart = true, .JoinAddSpace = true,
                           .SkipPrefixes = {}}
        << QByteArrayList{};
    QTest::newRow("cluster ending in a value") << QByteArrayList{"-bjl", "3"}
        << TConvertOptions{.RemoveLeadingSpaces = true, .LeadingSpaceCount = 3, .CollapseBlankLines = true,
                           .JoinLines = true, .SkipPrefixes = {}}
        << QByteArrayList{};
    QTest::newRow("start strings as bytes, in order, empty kept")
        << QByteArrayList{"-p", "#", "--skip-prefix=", "-j", "--skip-prefix", "-b", "-p\xb0\xa1", "--skip-prefix=a=b"}
        << TConvertOptions{.JoinLines = true, .JoinSkipPrefixes = true,
                           .SkipPrefixes = {"#", "", "-b", "\xb0\xa1", "a=b"}}
        << QByteArrayList{};
    QTest::newRow("files, standard input and --")
        << QByteArrayList{"a.txt", "-", "--", "-b", "--"} << TConvertOptions{} << QByteArrayList{"a.txt", "-", "-b", "--"};
    QTest::newRow("file name bytes kept") << QByteArrayList{"\xb0\xa1.txt", "-b"}
        << TConvertOptions{.CollapseBlankLines = true, .SkipPrefixes = {}} << QByteArrayList{"\xb0\xa1.txt"};
}

void TestCommandLine::parses()
{
    QFETCH(QByteArrayList, args);
    QFETCH(TConvertOptions, options);
    QFETCH(QByteArrayList, files);
    const TCommandLine line = Parse(args);
    QVERIFY(line.options == options);
    QCOMPARE(line.files, Strings(files));
    QVERIFY(!line.output && !line.force && !line.help && !line.version);
}

void TestCommandLine::rejects_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("message");

    const QByteArray notACount = "needs a whole number from 0 to 100";
    QTest::newRow("count above 100") << QByteArrayList{"-l", "101"} << notACount;
    QTest::newRow("negative count") << QByteArrayList{"-t", "-1"} << notACount;
    QTest::newRow("fraction") << QByteArrayList{"--expand-tabs=2.5"} << notACount;
    QTest::newRow("sign") << QByteArrayList{"--expand-tabs=+3"} << notACount;
    QTest::newRow("not a number") << QByteArrayList{"-lx"} << notACount;
    QTest::newRow("empty count") << QByteArrayList{"--remove-leading-spaces="} << notACount;
    QTest::newRow("huge count") << QByteArrayList{"-l", "99999999999"} << notACount;
    QTest::newRow("missing value") << QByteArrayList{"-b", "-l"} << QByteArray("'-l' needs a value");
    QTest::newRow("missing start string") << QByteArrayList{"-j", "--skip-prefix"}
                                          << QByteArray("'--skip-prefix' needs a value");
    QTest::newRow("unknown long") << QByteArrayList{"--join"} << QByteArray("unknown option '--join'");
    QTest::newRow("unknown short in cluster") << QByteArrayList{"-bz"} << QByteArray("unknown option '-z'");
    QTest::newRow("value for a switch") << QByteArrayList{"--join-lines=yes"}
                                        << QByteArray("'--join-lines' takes no value");
    QTest::newRow("add space without join") << QByteArrayList{"--add-space"}
                                            << QByteArray("'--add-space' requires --join-lines");
    QTest::newRow("start string without join") << QByteArrayList{"-b", "-p", "#"}
                                               << QByteArray("'-p' requires --join-lines");
    QTest::newRow("first join option named") << QByteArrayList{"--skip-digit-start", "--skip-space-start"}
                                             << QByteArray("'--skip-digit-start' requires --join-lines");
    QTest::newRow("output with two files") << QByteArrayList{"-o", "out.txt", "a", "b"}
                                           << QByteArray("--output takes a single FILE");
}

void TestCommandLine::rejects()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, message);
    try {
        Parse(args);
        QFAIL("accepted");
    } catch (const UsageError& error) {
        QVERIFY2(QByteArray(error.what()).contains(message), error.what());
    }
}

void TestCommandLine::readsOutputAndForce()
{
    const TCommandLine line = Parse({"-fo", "out.txt", "in.txt"});
    QCOMPARE(line.output, std::optional<std::string>("out.txt"));
    QVERIFY(line.force);
    QCOMPARE(line.files, Strings({"in.txt"}));
    QCOMPARE(Parse({"--output=-"}).output, std::optional<std::string>("-"));
}

void TestCommandLine::helpAndVersionSkipChecks()
{
    QVERIFY(Parse({"--add-space", "-h"}).help);
    QVERIFY(Parse({"-o", "x", "a", "b", "--version"}).version);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "test_command_line.moc"

// Times the document module's text decoding against Qt's decoders, and the choice of a plain
// text's encoding against loading the whole file, on a code-page-949 document and on the same
// text in UTF-8 (written next to it).
// Usage: kelvo-bench-decode RUNS FILE   Prints a table.

#include "DocumentFile.h"
#include "EncodingGuess.h"
#include "FilePath.h"
#include "TextEncoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace kelvo::documents;

namespace {

// Read by Best on every measurement, so main sets it from the first argument before any row is
// timed.
int Runs = 5;

// The shortest time of Runs runs, in seconds.
double Best(const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // The minimum is kept, not the mean, because other activity on the machine can only
        // lengthen a run.
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void DecodeRows(const char* name, const std::string& bytes, TTextEncoding encoding, const char* libraryName,
    const std::function<QString(QByteArrayView)>& library)
{
    // Summing the result sizes and testing the sum below gives the decoded text a use, so the
    // optimizer cannot discard the work being timed.
    std::size_t sink = 0;
    const double ours = Best([&] { sink += DecodeText(bytes, encoding).size(); });
    const double theirs
        = Best([&] { sink += std::size_t(library(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).size()); });
    // Both rates count input bytes, not decoded characters: 50,000,000 bytes in 0.025 s print as
    // 2000 MB/s, and a library time of 0.050 s gives 2.00x.
    const double mb = bytes.size() / 1e6;
    std::printf("  decode %-6s DecodeText                  %7.3f s %7.0f MB/s\n", name, ours, mb / ours);
    std::printf("  decode %-6s %-27s %7.3f s %7.0f MB/s   DecodeText %.2fx faster\n", name, libraryName, theirs,
        mb / theirs, theirs / ours);
    if (sink == 1)
        std::abort();
}

void ChoiceRow(const char* name, const TFilePath& path, const std::string& bytes)
{
    bool sink = false;
    const double load = Best([&] { sink ^= LoadDocument(path).format.utf8Bom; });
    // Works on bytes already in memory, so this time holds no file reading, while the load above
    // includes it.
    const double choice = Best([&] {
        sink ^= Utf16ByteOrder(bytes).has_value();
        sink ^= ByteTextEncoding(bytes) == TTextEncoding::Utf8;
    });
    // A choice of 0.0004 s in a load of 0.050 s is 0.80 % and meets the target; exactly 1 % still
    // does.
    std::printf("  load %-6s LoadDocument %7.3f s, the encoding's choice in it %7.4f s = %5.2f %% %s\n", name, load,
        choice, 100 * choice / load, choice <= 0.01 * load ? "(target <= 1 %: met)" : "(target <= 1 %: MISSED)");
    if (sink && bytes.empty())
        std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RUNS FILE\n", argv[0]);
        return 2;
    }
    Runs = std::atoi(argv[1]);
    const TFilePath cp949Path(argv[2]);
    const std::string cp949 = LoadDocument(cp949Path).text;
    const std::string utf8 = EncodeText(DecodeText(cp949, TTextEncoding::Cp949), TTextEncoding::Utf8);
    const TFilePath utf8Path(cp949Path.Bytes() + ".utf-8");
    QFile utf8File(QString::fromStdString(utf8Path.Bytes()));
    if (!utf8File.open(QIODevice::WriteOnly) || utf8File.write(utf8.data(), qint64(utf8.size())) != qint64(utf8.size()))
        return 1;
    // QFile buffers writes, so the file is closed before ChoiceRow loads it by path; otherwise its
    // end could be missing.
    utf8File.close();

    std::printf(
        "text decoding and encoding choice: %.1f MB code-page-949 document, %.1f MB in UTF-8, best of %d runs\n\n",
        cp949.size() / 1e6, utf8.size() / 1e6, Runs);
    DecodeRows("cp949", cp949, TTextEncoding::Cp949, "QStringDecoder windows-949", [](QByteArrayView bytes) {
        QStringDecoder decoder("windows-949");
        // decode() returns a lazy object, and the conversion runs only when a QString is built
        // from it, so this must happen inside the timed call.
        return QString(decoder.decode(bytes));
    });
    DecodeRows("utf-8", utf8, TTextEncoding::Utf8, "QString::fromUtf8",
        [](QByteArrayView bytes) { return QString::fromUtf8(bytes); });
    std::printf("\n");
    ChoiceRow("cp949", cp949Path, cp949);
    ChoiceRow("utf-8", utf8Path, utf8);
    // Only after the last row, which still loads this file.
    utf8File.remove();
}

/*
 * Counts the files and bytes of a run and redraws one terminal line from them. Read and FileDone
 * change the counts, then Update decides whether it is time to draw. FFilesDone is also the index
 * of the input being read, so an input's Read calls must come before its FileDone. FWidth, the
 * length of the line on screen, ties drawing to Clear, which the destructor calls too.
 */
#include "Progress.h"

#include <cstdio>

namespace kelvo::cli {

namespace {

using namespace std::chrono_literals;

constexpr auto QuietStart = 1s; // shorter work shows nothing
constexpr auto UpdateEvery = 200ms;

std::string Megabytes(double bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

std::string Duration(double seconds)
{
    // Rounds to the nearest second before splitting, so 59.6 becomes 60 and shows as 1:00, not
    // 0:60.
    const long whole = long(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

TProgress::TProgress(TSizes sizes, TDraw draw) : FSizes(std::move(sizes)), FDraw(std::move(draw)), FStart(TClock::now())
{
    for (std::size_t i = 0; i < FSizes.size(); ++i) {
        FSizedBytes += FSizes[i].value_or(0);
        // Sizes of 5, none and 7 leave this at 2: the total stays unknown until two files are
        // done.
        if (!FSizes[i])
            FUnsizedEnd = i + 1;
    }
}

TProgress::~TProgress()
{
    Clear();
}

void TProgress::Read(std::uint64_t bytes, TClock::time_point now)
{
    FBytesRead += bytes;
    if (FFilesDone < FSizes.size() && !FSizes[FFilesDone])
        FUnsizedRead += bytes;
    Update(now);
}

void TProgress::FileDone(TClock::time_point now)
{
    ++FFilesDone;
    Update(now);
}

void TProgress::Clear()
{
    if (FWidth == 0)
        return;
    // A width of 10 makes 12 characters: a return, ten spaces over the line, and a return to
    // column one.
    std::string blank(FWidth + 2, ' ');
    blank.front() = blank.back() = '\r';
    FDraw(blank);
    FWidth = 0;
}

std::string TProgress::Line(TClock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - FStart).count();
    const double rate = seconds > 0 ? double(FBytesRead) / seconds : 0;
    const std::optional<std::uint64_t> total = Total();
    std::string line = std::to_string(FFilesDone) + " of " + std::to_string(FSizes.size()) + " files, "
        + Megabytes(double(FBytesRead));
    if (total)
        line += " of " + Megabytes(double(*total));
    line += ", " + Megabytes(rate) + "/s";
    // An input that grew after it was sized can take FBytesRead past the total, and the unsigned
    // subtraction would then wrap.
    if (total && rate > 0 && *total >= FBytesRead)
        line += ", " + Duration(double(*total - FBytesRead) / rate) + " left";
    return line;
}

std::optional<std::uint64_t> TProgress::Total() const
{
    if (FFilesDone < FUnsizedEnd)
        return std::nullopt;
    return FSizedBytes + FUnsizedRead;
}

void TProgress::Update(TClock::time_point now)
{
    // After Clear, FWidth is 0, so the next change redraws without waiting for UpdateEvery.
    if (!FDraw || now - FStart < QuietStart || (FWidth > 0 && now - FShown < UpdateEvery))
        return;
    const std::string line = Line(now);
    // Spaces cover what is left of a longer line before.
    std::string text = "\r" + line;
    text.append(FWidth > line.size() ? FWidth - line.size() : 0, ' ');
    FDraw(text);
    FWidth = line.size();
    FShown = now;
}

} // namespace kelvo::cli

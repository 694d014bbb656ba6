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
    const long whole = long(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

TProgress::TProgress(std::size_t files, std::optional<std::uint64_t> bytes, TDraw draw)
    : FFiles(files), FBytes(bytes), FDraw(std::move(draw)), FStart(TClock::now())
{
}

TProgress::~TProgress()
{
    Clear();
}

void TProgress::Read(std::uint64_t bytes, TClock::time_point now)
{
    FBytesRead += bytes;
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
    std::string blank(FWidth + 2, ' ');
    blank.front() = blank.back() = '\r';
    FDraw(blank);
    FWidth = 0;
}

std::string TProgress::Line(TClock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - FStart).count();
    const double rate = seconds > 0 ? double(FBytesRead) / seconds : 0;
    std::string line
        = std::to_string(FFilesDone) + " of " + std::to_string(FFiles) + " files, " + Megabytes(double(FBytesRead));
    if (FBytes)
        line += " of " + Megabytes(double(*FBytes));
    line += ", " + Megabytes(rate) + "/s";
    if (FBytes && rate > 0 && *FBytes >= FBytesRead)
        line += ", " + Duration(double(*FBytes - FBytesRead) / rate) + " left";
    return line;
}

void TProgress::Update(TClock::time_point now)
{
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

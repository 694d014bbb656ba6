#include "Progress.h"

#include <cstdio>

namespace kelvo::cli {

namespace {

using namespace std::chrono_literals;

constexpr auto quietStart = 1s; // shorter work shows nothing
constexpr auto updateEvery = 200ms;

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
    : files_(files), bytes_(bytes), draw_(std::move(draw)), start_(TClock::now())
{
}

TProgress::~TProgress()
{
    Clear();
}

void TProgress::Read(std::uint64_t bytes, TClock::time_point now)
{
    bytesRead_ += bytes;
    Update(now);
}

void TProgress::FileDone(TClock::time_point now)
{
    ++filesDone_;
    Update(now);
}

void TProgress::Clear()
{
    if (width_ == 0)
        return;
    std::string blank(width_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    draw_(blank);
    width_ = 0;
}

std::string TProgress::Line(TClock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? double(bytesRead_) / seconds : 0;
    std::string line
        = std::to_string(filesDone_) + " of " + std::to_string(files_) + " files, " + Megabytes(double(bytesRead_));
    if (bytes_)
        line += " of " + Megabytes(double(*bytes_));
    line += ", " + Megabytes(rate) + "/s";
    if (bytes_ && rate > 0 && *bytes_ >= bytesRead_)
        line += ", " + Duration(double(*bytes_ - bytesRead_) / rate) + " left";
    return line;
}

void TProgress::Update(TClock::time_point now)
{
    if (!draw_ || now - start_ < quietStart || (width_ > 0 && now - shown_ < updateEvery))
        return;
    const std::string line = Line(now);
    // Spaces cover what is left of a longer line before.
    std::string text = "\r" + line;
    text.append(width_ > line.size() ? width_ - line.size() : 0, ' ');
    draw_(text);
    width_ = line.size();
    shown_ = now;
}

} // namespace kelvo::cli

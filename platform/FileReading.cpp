#include "FileReading.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace kelvo::platform {

TInputFile::TInputFile(std::intptr_t handle, bool owned, std::string name)
    : FHandle(handle), FOwned(owned), FName(std::move(name))
{
}

TInputFile::TInputFile(TInputFile&& other) noexcept
    : FHandle(other.FHandle), FOwned(std::exchange(other.FOwned, false)), FName(std::move(other.FName))
{
}

TInputFile& TInputFile::operator=(TInputFile&& other) noexcept
{
    if (this != &other) {
        Close();
        FHandle = other.FHandle;
        FOwned = std::exchange(other.FOwned, false);
        FName = std::move(other.FName);
    }
    return *this;
}

TInputFile::~TInputFile()
{
    Close();
}

std::string ReadToEnd(TInputFile& file, std::string_view first)
{
    std::string bytes;
    // The buffer is read into as it comes, not cleared first; what the reading throws is
    // thrown again outside, where the string is whole.
    std::exception_ptr failure;
    // Not hinted to take huge pages: read once into memory just taken, they cost several times
    // what small pages do where fresh memory is slow to come by (a virtual machine that gives
    // freed memory back to its host), and an Open has to wait for them.
    bytes.resize_and_overwrite(first.size() + file.SizeLeft().value_or(0), [&](char* data, std::size_t size) {
        std::copy(first.begin(), first.end(), data);
        try {
            return first.size() + file.Read(data + first.size(), size - first.size());
        } catch (...) {
            failure = std::current_exception();
            return first.size();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    // Beyond the size the file had (usually nothing), a piece at a time.
    std::string piece(std::size_t{64} << 10, '\0');
    while (const std::size_t got = file.Read(piece.data(), piece.size())) {
        bytes.append(piece, 0, got);
        if (got < piece.size())
            break;
    }
    return bytes;
}

} // namespace kelvo::platform

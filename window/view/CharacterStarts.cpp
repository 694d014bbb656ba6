/*
 * Finds a cut place by encoding: UTF-8 is searched forward from at, code page 949 is left to
 * Cp949CharacterStart.
 */
#include "view/CharacterStarts.h"
#include "TextCharacterStarts.h"

#include <string_view>

namespace kelvo::window {

namespace {

qsizetype Utf8CharacterStart(std::string_view bytes, qsizetype known, qsizetype at)
{
    // Without a start on the way, the search ends at the end of the bytes.
    while (at < qsizetype(bytes.size()) && !documents::StartsUtf8Character(bytes, std::size_t(known), std::size_t(at)))
        ++at;
    return at;
}

} // namespace

qsizetype CharacterStartNear(QByteArrayView bytes, qsizetype known, qsizetype at, documents::TTextEncoding encoding)
{
    // The end is itself a valid cut, with no byte there to examine.
    if (at >= bytes.size())
        return bytes.size();
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    return encoding == documents::TTextEncoding::Utf8
        ? Utf8CharacterStart(text, known, at)
        : qsizetype(documents::Cp949CharacterStart(text, std::size_t(known), std::size_t(at)));
}

} // namespace kelvo::window

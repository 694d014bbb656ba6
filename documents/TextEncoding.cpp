#include "TextEncoding.h"
#include "EncodingGuess.h"
#include "TextDecoders.h"

#include <QStringEncoder>

namespace kelvo::documents {

namespace {

// ICU's "CP949" is IBM's table, which reads '\' as the won sign and lacks the extended
// Hangul syllables; Windows' code page 949 is "windows-949".
constexpr const char* Cp949Name = "windows-949";
constexpr int Cp949 = 949;
constexpr int Utf8CodePage = 65001;

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView Utf16LeBom("\xFF\xFE");
constexpr QByteArrayView Utf16BeBom("\xFE\xFF");

TextDocument Utf16Document(QByteArrayView withoutBom, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(withoutBom);
    return {text.toUtf8(), {TextEncoding::Utf8, true}};
}

} // namespace

QString DecodeText(QByteArrayView bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? DecodeUtf8(bytes) : DecodeCp949(bytes);
}

QByteArray EncodeText(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    QStringEncoder encoder(Cp949Name);
    return encoder.encode(text);
}

std::optional<QByteArray> EncodeCp949(QStringView text)
{
    QStringEncoder encoder(Cp949Name);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> EncodeExactly(QStringView text, TextEncoding encoding)
{
    QByteArray bytes = EncodeText(text, encoding);
    if (DecodeText(bytes, encoding) != text)
        return std::nullopt;
    return bytes;
}

QStringDecoder CodePageDecoder(int codePage)
{
    if (codePage == Utf8CodePage)
        return QStringDecoder(QStringDecoder::Utf8);
    if (codePage != Cp949) {
        QStringDecoder named(("windows-" + QByteArray::number(codePage)).constData());
        if (named.isValid())
            return named;
    }
    return QStringDecoder(Cp949Name);
}

QString DecodeComplete(QStringDecoder& decoder, QByteArrayView bytes)
{
    QString text = decoder.decode(bytes);
    // A decoder keeps an incomplete sequence back for more input; a line feed ends it as
    // U+FFFD and is taken off again.
    text += decoder.decode(QByteArrayView("\n"));
    text.chop(1);
    return text;
}

TextDocument PlainTextDocument(QByteArray fileBytes)
{
    if (fileBytes.startsWith(Utf8Bom)) {
        fileBytes.remove(0, Utf8Bom.size()); // in place: a QByteArray drops leading bytes by moving its start
        return {std::move(fileBytes), {TextEncoding::Utf8, true}};
    }
    if (fileBytes.startsWith(Utf16LeBom))
        return Utf16Document(QByteArrayView(fileBytes).sliced(Utf16LeBom.size()), QStringConverter::Utf16LE);
    if (fileBytes.startsWith(Utf16BeBom))
        return Utf16Document(QByteArrayView(fileBytes).sliced(Utf16BeBom.size()), QStringConverter::Utf16BE);
    const std::string_view bytes(fileBytes.constData(), std::size_t(fileBytes.size()));
    if (const std::optional<std::endian> byteOrder = Utf16ByteOrder(bytes))
        return Utf16Document(fileBytes, *byteOrder == std::endian::little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const TextEncoding encoding = ByteTextEncoding(bytes);
    return {std::move(fileBytes), {encoding, false}};
}

QByteArrayView PlainTextFileMark(TextFormat format)
{
    // A mark in front of code-page-949 bytes would make them read back as UTF-8.
    return format.utf8Bom && format.encoding == TextEncoding::Utf8 ? Utf8Bom : QByteArrayView();
}

TextDocument DocumentFromCharacters(QStringView text)
{
    if (std::optional<QByteArray> cp949 = EncodeCp949(text))
        return {*std::move(cp949), {TextEncoding::Cp949, false}};
    return {text.toUtf8(), {TextEncoding::Utf8, false}};
}

} // namespace kelvo::documents

#pragma once
// TDocumentBytes: the bytes a document view keeps, taken over from whoever made them without a
// copy: a QByteArray (a loaded file) or a std::string (the converter's result). Moving it
// keeps the bytes where they are, so views of them stay valid.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <string>

class TDocumentBytes {
public:
    TDocumentBytes() = default;
    explicit TDocumentBytes(QByteArray bytes) : FArray(std::move(bytes)) {}
    explicit TDocumentBytes(std::string&& bytes) : FString(std::make_unique<std::string>(std::move(bytes))) {}

    // The room of the bytes' memory when they are a std::string, else 0.
    std::size_t StringCapacity() const { return FString ? FString->capacity() : 0; }
    // The bytes' memory when they are a std::string, else an empty one; this holds none after.
    std::string TakeString()
    {
        std::string bytes = FString ? std::move(*FString) : std::string();
        FString.reset();
        FArray.clear();
        return bytes;
    }

    QByteArrayView View() const
    {
        return FString ? QByteArrayView(FString->data(), qsizetype(FString->size())) : QByteArrayView(FArray);
    }

private:
    QByteArray FArray;
    std::unique_ptr<std::string> FString;
};

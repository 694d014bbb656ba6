#pragma once
// The deterministic code-page-949 document of the benchmarks: Korean prose in paragraphs,
// with indents of spaces and tabs, numbered, quoted and '#' lines, runs of blank lines (some
// holding spaces or tabs) and a mix of CR LF, LF and CR line breaks.

#include <cstdint>
#include <string>

namespace kelvo::bench {

// splitmix64: small, fast, and the same sequence on every platform.
class TRandom {
public:
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
    bool Percent(unsigned p) { return Below(100) < p; }

private:
    std::uint64_t state_ = 949;
};

class TDocumentWriter {
public:
    explicit TDocumentWriter(TRandom& random) : random_(random) {}

    void Paragraph()
    {
        const unsigned lines = 3 + random_.Below(8);
        for (unsigned i = 0; i < lines; ++i)
            Line();
        const unsigned blanks = random_.Percent(70) ? 1 : 2 + random_.Below(3);
        for (unsigned i = 0; i < blanks; ++i) {
            if (random_.Percent(20))
                text_ += random_.Percent(50) ? "  " : "\t";
            Break();
        }
    }

    const std::string& Text() const { return text_; }

private:
    void Line()
    {
        Indent();
        const unsigned kind = random_.Below(100);
        if (kind < 8) {
            text_ += std::to_string(1 + random_.Below(40)) + ". ";
            Prose();
        } else if (kind < 16) {
            text_ += '"';
            Prose();
            text_ += '"';
        } else if (kind < 19) {
            text_ += "# ";
            Prose();
        } else {
            Prose();
        }
        Break();
    }

    void Indent()
    {
        const unsigned kind = random_.Below(100);
        if (kind < 55)
            return;
        if (kind < 75)
            text_ += "  ";
        else if (kind < 85)
            text_ += "    ";
        else if (kind < 95)
            text_ += '\t';
        else
            text_ += "\t\t";
    }

    // Words of Hangul syllables: lead bytes 0xB0..0xC8, trail bytes 0xA1..0xFE.
    void Prose()
    {
        const unsigned words = 3 + random_.Below(10);
        for (unsigned w = 0; w < words; ++w) {
            if (w > 0)
                text_ += random_.Percent(5) ? "\t" : " ";
            const unsigned syllables = 1 + random_.Below(4);
            for (unsigned s = 0; s < syllables; ++s) {
                text_ += static_cast<char>(0xB0 + random_.Below(0xC8 - 0xB0 + 1));
                text_ += static_cast<char>(0xA1 + random_.Below(0xFE - 0xA1 + 1));
            }
            if (random_.Percent(10))
                text_ += random_.Percent(70) ? "," : ".";
        }
        text_ += random_.Percent(80) ? "." : "?";
    }

    void Break()
    {
        const unsigned kind = random_.Below(100);
        text_ += kind < 60 ? "\r\n" : kind < 90 ? "\n" : "\r";
    }

    TRandom& random_;
    std::string text_;
};

// At least bytes long: whole paragraphs only.
inline std::string GeneratedDocument(std::size_t bytes)
{
    TRandom random;
    TDocumentWriter writer(random);
    while (writer.Text().size() < bytes)
        writer.Paragraph();
    return writer.Text();
}

} // namespace kelvo::bench

# The conversion of kelvo-convert written in awk, as a user would write it: the peer that
# bench/run compares with. Run it with LC_ALL=C so that every byte is one character:
#
#   LC_ALL=C gawk -f convert.awk -v lead=2 -v tabs=4 -v collapse=1 -v join=1 \
#       -v skipspace=1 -v skipdigit=1 -v skipsymbol=1 -v addspace=1 \
#       -v 'prefixes=#' FILE > OUTPUT
#
# prefixes holds the start strings separated by newlines (-v processes backslash escapes).
# Every variable left out is off.

BEGIN {
    RS = "\r\n|\r|\n"
    ORS = "\r\n"
    pad = sprintf("%*s", lead, "")
    spaces = sprintf("%*s", tabs, "")
    prefixCount = prefixes == "" ? 0 : split(prefixes, prefix, "\n")
    for (c = 1; c <= 127; c++)
        if (c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 95) || c >= 123)
            symbols = symbols sprintf("%c", c)
    blank = "^[\001-\040]*$"
}

function keepsApart(line,    i, first) {
    for (i = 1; i <= prefixCount; i++)
        if (prefix[i] != "" && substr(line, 1, length(prefix[i])) == prefix[i])
            return 1
    first = substr(line, 1, 1)
    if (first == " ")
        return skipspace
    if (index("0123456789", first))
        return skipdigit
    return skipsymbol && index(symbols, first)
}

function convert(line,    isBlank) {
    if (lead > 0 && substr(line, 1, lead) == pad)
        line = substr(line, lead + 1)
    if (tabs > 0)
        gsub(/\t/, spaces, line)
    isBlank = line ~ blank
    if (collapse) {
        if (isBlank && inRun)
            return
        inRun = isBlank
    }
    if (!join)
        print line
    else if (isBlank || keepsApart(line)) {
        print paragraph
        paragraph = line
    } else
        paragraph = paragraph (addspace ? " " : "") line
}

# Everything from the first NUL on is ignored.
(cut = index($0, "\0")) > 0 {
    if (cut > 1)
        convert(substr($0, 1, cut - 1))
    exit
}

{ convert($0) }

END {
    if (join)
        print paragraph
}

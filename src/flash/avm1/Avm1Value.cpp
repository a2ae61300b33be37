/*
 * Converts between script numbers and text, and between numbers and 32-bit integers.
 * numberToString formats a number through snprintf's exponent notation and rebuilds plain or
 * exponent text from its digits and exponent. numberToRadixString falls back to it for base 10,
 * invalid radixes and non-finite values. stringToNumber tries the hex and octal forms for SWF 6+
 * before the shared decimal reader readDecimal, and applies each version's rule for unread input.
 * parseFloatPrefix builds its value digit by digit, and toInt32 reuses toUint32's reduction modulo
 * 2^32.
 */
#include "Avm1Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace flash::avm1 {

QString numberToString(double n)
{
    if (std::isnan(n))
        return QStringLiteral("NaN");
    if (std::isinf(n))
        return n > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (n == 0)
        return QStringLiteral("0");
    // Whole numbers in 32-bit range print through the integer formatter, so 1e9 gives
    // "1000000000"; larger whole numbers such as 1e15 take the digit path below.
    if (n >= -2147483648.0 && n <= 2147483647.0 && n == std::trunc(n))
        return QString::number(static_cast<int32_t>(n));

    // 15 significant digits, then the player's choice between plain and exponent form.
    char buf[64];
    // One leading digit and 14 after the point give 15 significant digits; the sign is added
    // separately. 0.1 becomes "1.00000000000000e-01".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(n));
    QString digits;
    int exp = 0;
    // The point is skipped, so only the digits are kept; atoi reads the exponent's sign and value.
    for (const char *p = buf; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += QLatin1Char(*p);
        else if (*p == 'e') {
            exp = std::atoi(p + 1);
            break;
        }
    }
    // Trailing zeros go, but one digit always stays: 0.1 leaves digits "1" with exp -1.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out = n < 0 ? QStringLiteral("-") : QString();
    // 1.5e-7 has digits "15" and exp -7, giving "1.5e-7"; 1e21 gives "1e+21".
    if (exp >= 15 || exp < -5) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('e');
        out += QLatin1Char(exp < 0 ? '-' : '+');
        out += QString::number(std::abs(exp));
    } else if (exp >= 0) {
        // All digits fit before the point, so zeros pad the rest: 3e10 has digits "3" and exp 10,
        // giving "3" and ten zeros.
        if (digits.size() <= exp + 1) {
            out += digits + QString(exp + 1 - digits.size(), QLatin1Char('0'));
        } else {
            // 123.456 has digits "123456" and exp 2, giving "123" + "." + "456".
            out += digits.left(exp + 1) + QLatin1Char('.') + digits.mid(exp + 1);
        }
    } else {
        // Exponents from -1 to -5: 0.0012 has digits "12" and exp -3, giving "0." + "00" + "12".
        out += QStringLiteral("0.") + QString(-exp - 1, QLatin1Char('0')) + digits;
    }
    return out;
}

QString numberToRadixString(double n, int radix)
{
    if (radix == 10 || radix < 2 || radix > 36)
        return numberToString(n);
    if (!std::isfinite(n))
        return numberToString(n);
    // The player converts through a 32-bit integer for other radixes.
    int64_t v = toInt32(n);
    bool negative = v < 0;
    uint64_t u = negative ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    QString s;
    // A do-while loop, so zero still yields "0". Digits are prepended from the least significant:
    // 255 in radix 16 gives "ff".
    do {
        int d = static_cast<int>(u % radix);
        s.prepend(QLatin1Char(d < 10 ? '0' + d : 'a' + d - 10));
        u /= radix;
    } while (u);
    return negative ? QLatin1Char('-') + s : s;
}

static bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads [sign] digits [. digits] [e [sign] digits] from pos; returns NaN when no
// digit was seen. `end` receives the position after what was read.
static double readDecimal(const QString &s, int pos, int *end)
{
    int i = pos;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digitsStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    int intDigits = i - digitsStart;
    int fracDigits = 0;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        int f = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        fracDigits = i - f;
    }
    // A lone sign or point reads nothing, leaving end at pos.
    if (intDigits + fracDigits == 0) {
        *end = pos;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The exponent is consumed only when a digit follows, so "1e" stops before the 'e' and strict
    // callers then reject it.
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    *end = i;
    QByteArray text = s.mid(pos, i - pos).toLatin1();
    return std::strtod(text.constData(), nullptr);
}

double stringToNumber(const QString &s, int swfVersion)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int i = 0;
    // Leading white space is skipped for every version; trailing white space is not, so "5 " is
    // NaN from SWF 5 on.
    while (i < s.size() && isSpace(s[i]))
        ++i;
    if (swfVersion >= 6) {
        QString t = s.mid(i);
        // Any text after "0x" that does not parse as hex gives NaN.
        if (t.size() > 1 && t[0] == QLatin1Char('0') &&
            (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
            bool ok = false;
            qint64 v = t.mid(2).toLongLong(&ok, 16);
            if (!ok)
                return nan;
            // Only the low 32 bits are kept and read as signed, so "0xFFFFFFFF" gives -1.
            return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        }
        QString body = t;
        bool negative = false;
        if (!body.isEmpty() && (body[0] == QLatin1Char('-') || body[0] == QLatin1Char('+'))) {
            negative = body[0] == QLatin1Char('-');
            body = body.mid(1);
        }
        if (i == 0 && body.size() > 1 && body[0] == QLatin1Char('0')) { // not after white space
            bool octal = true;
            for (QChar c : body)
                octal = octal && c >= QLatin1Char('0') && c <= QLatin1Char('7');
            if (octal) {
                bool ok = false;
                qint64 v = body.toLongLong(&ok, 8);
                if (ok) {
                    double r = static_cast<int32_t>(static_cast<uint32_t>(v));
                    return negative ? -r : r;
                }
            }
        }
    }
    int end = i;
    double r = readDecimal(s, i, &end);
    // SWF 4 keeps whatever prefix was read and ignores the rest: "12abc" gives 12 there but NaN
    // from SWF 5 on, and "" gives 0 there but NaN later.
    if (swfVersion < 5)
        return std::isnan(r) ? 0.0 : r;
    if (std::isnan(r) || end != s.size())
        return nan;
    return r;
}

namespace {
// "e", a sign and digits; the exponent wraps as a 32-bit integer. Without
// digits there is no exponent (0).
int32_t readExponent(const QString &s, int i)
{
    if (i >= s.size() || (s[i] != QLatin1Char('e') && s[i] != QLatin1Char('E')))
        return 0;
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    uint32_t e = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        e = e * 10u + uint32_t(s[i].unicode() - '0');
    return int32_t(negative ? 0u - e : e);
}
} // namespace

double parseFloatPrefix(const QString &s)
{
    int i = 0;
    while (i < s.size() && isSpace(s[i]))
        ++i;
    double sign = 1;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        sign = s[i++] == QLatin1Char('-') ? -1 : 1;
    // Digits, and fraction digits after a point, each worth a tenth of the
    // last. Further points are skipped, but after one no exponent is read.
    double value = 0, scale = 1;
    int points = 0, digits = 0;
    for (; i < s.size(); ++i) {
        // Points are counted and skipped, so "1.2.3" reads as 1.23 and ".5" as 0.5.
        if (s[i] == QLatin1Char('.')) {
            ++points;
            continue;
        }
        if (!isDigit(s[i]))
            break;
        const int d = s[i].unicode() - '0';
        ++digits;
        if (points == 0) {
            value = value * 10 + d;
        } else {
            scale /= 10;
            value += d * scale;
        }
    }
    // "abc", "-" and "." all give NaN.
    if (!digits)
        return std::numeric_limits<double>::quiet_NaN();
    // "1.5e3" gives 1500, "2e" gives 2, and "1.2.3e5" ignores its exponent and gives 1.23.
    const int32_t exponent = points > 1 ? 0 : readExponent(s, i);
    return sign * (exponent ? value * std::pow(10.0, exponent) : value);
}

uint32_t toUint32(double n)
{
    if (!std::isfinite(n))
        return 0;
    // fmod keeps the sign, so negatives are shifted up by 2^32: -1 becomes 4294967295.
    double t = std::fmod(std::trunc(n), 4294967296.0);
    if (t < 0)
        t += 4294967296.0;
    return static_cast<uint32_t>(t);
}

// The same 32 bits read as signed: 4294967295 gives -1 and 2147483648 gives -2147483648.
int32_t toInt32(double n) { return static_cast<int32_t>(toUint32(n)); }

} // namespace flash::avm1

/*
 * Compares a trace from the run with the recorded one. Equal text matches exactly; otherwise, and
 * only when the test's approximations table was read, the traces must have the same number of
 * lines. Each differing line may still agree as a bare number, or through any pattern whose
 * captured numbers are cut out and compared within an absolute or relative tolerance while the
 * surrounding text must match exactly. Approximations::readKey fills that table one TOML key at a
 * time.
 */
#include "TraceCompare.h"

#include <cmath>

namespace corpus {
namespace {

// A TOML value without its trailing comment (values here hold no '#').
QString withoutComment(QString value)
{
    // Quoted strings and arrays keep their '#'; only a plain value has its trailing comment cut
    // off.
    if (!value.startsWith(QLatin1Char('"')) && !value.startsWith(QLatin1Char('['))) {
        const int hash = value.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            value.truncate(hash);
    }
    return value.trimmed();
}

// The basic strings of a one-line TOML array: ["a", "b\\d"].
bool readStringArray(const QString &value, QStringList *out)
{
    // Any text starting with '[' is accepted, even with no quoted items, which yields an empty
    // list and true.
    if (!value.startsWith(QLatin1Char('[')))
        return false;
    // Matches each double-quoted item, allowing backslash escapes inside it, so the item "b\\d" is
    // captured as b\\d and unescaped below to b\d.
    static const QRegularExpression item(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    for (auto it = item.globalMatch(value); it.hasNext();) {
        QString s = it.next().captured(1), unescaped;
        for (int i = 0; i < s.size(); ++i) {
            // \n and \t become newline and tab, and any other escaped character stands for itself;
            // a lone backslash at the end is kept as it is.
            if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
                const QChar c = s[++i];
                unescaped += c == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                           : c == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : c;
            } else {
                unescaped += s[i];
            }
        }
        out->append(unescaped);
    }
    return true;
}

bool readNumber(const QString &text, double *out)
{
    bool ok = false;
    *out = text.trimmed().toDouble(&ok);
    return ok;
}

// The line with its pattern's captures cut out, and the captured numbers.
bool splitByPattern(const QString &line, const QRegularExpression &re, QString *rest, std::vector<double> *numbers)
{
    // from marks where the uncut text resumes after the last number taken out.
    int from = 0;
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int g = 1; g <= re.captureCount(); ++g) {
            // A group that took no part in this match is skipped, so optional groups do not count
            // as numbers.
            if (m.capturedStart(g) < 0)
                continue;
            double n = 0;
            // A capture that is not a number makes the split fail, and the caller then skips this
            // pattern for the line.
            if (!readNumber(m.captured(g), &n))
                return false;
            *rest += line.mid(from, m.capturedStart(g) - from) + QChar(0xFFFC);
            numbers->push_back(n);
            from = m.capturedEnd(g);
        }
    }
    *rest += line.mid(from);
    return true;
}

bool linesAgree(const QString &actual, const QString &expected, const Approximations &a)
{
    double x = 0, y = 0;
    if (a.bareNumbers && readNumber(actual, &x) && readNumber(expected, &y) && numbersAgree(x, y, a))
        return true;
    for (const QRegularExpression &re : a.patterns) {
        QString restA, restE;
        std::vector<double> numA, numE;
        if (!splitByPattern(actual, re, &restA, &numA) || !splitByPattern(expected, re, &restE, &numE))
            continue;
        // A pattern that finds no number in the expected line cannot vouch for it, and both sides
        // must give the same count before the numbers are paired in order.
        if (numE.empty() || restA != restE || numA.size() != numE.size())
            continue;
        bool all = true;
        for (size_t i = 0; i < numA.size() && all; ++i)
            all = numbersAgree(numA[i], numE[i], a);
        if (all)
            return true;
    }
    return false;
}

} // namespace

bool Approximations::readKey(const QString &key, const QString &rawValue)
{
    const QString value = withoutComment(rawValue);
    bool ok = true;
    if (key == QLatin1String("bare_numbers")) {
        // Only the exact words true and false are accepted; anything else leaves bareNumbers false
        // and reports failure.
        bareNumbers = value == QLatin1String("true");
        ok = bareNumbers || value == QLatin1String("false");
    } else if (key == QLatin1String("epsilon")) {
        epsilon = value.toDouble(&ok);
    } else if (key == QLatin1String("max_relative")) {
        maxRelative = value.toDouble(&ok);
    } else if (key == QLatin1String("number_patterns")) {
        QStringList list;
        ok = readStringArray(value, &list);
        // Every pattern is kept even when invalid; ok still turns false, so the caller reports the
        // key.
        for (const QString &p : list) {
            QRegularExpression re(p);
            ok = ok && re.isValid();
            patterns.push_back(re);
        }
    } else {
        ok = false;
    }
    // present turns true once any key reads and stays true after later failures; compareTraces
    // only tries tolerance when it is set.
    present = present || ok;
    return ok;
}

bool numbersAgree(double actual, double expected, const Approximations &a)
{
    // NaN agrees only with NaN, since NaN == NaN is false and a difference with NaN compares false
    // with everything.
    if (std::isnan(actual) || std::isnan(expected))
        return std::isnan(actual) && std::isnan(expected);
    if (actual == expected)
        return true;
    const double diff = std::fabs(actual - expected);
    // Either test may pass. With epsilon 0 and the default maxRelative, 1.0000001 against 1.0
    // gives a diff of 1e-7, above both limits, so it fails; with epsilon 1e-6 it agrees.
    return diff <= a.epsilon || diff <= a.maxRelative * std::max(std::fabs(actual), std::fabs(expected));
}

TraceMatch compareTraces(const QString &actual, const QString &expected, const Approximations &a)
{
    if (actual == expected)
        return TraceMatch::Exact;
    // Without any approximation key read, only identical text passes.
    if (!a.present)
        return TraceMatch::Differs;
    // Lines are split on '\n' alone; the caller normalises CRLF first, so a '\r' here would stay
    // part of the line.
    const QStringList la = actual.split(QLatin1Char('\n')), le = expected.split(QLatin1Char('\n'));
    if (la.size() != le.size())
        return TraceMatch::Differs;
    for (int i = 0; i < la.size(); ++i)
        if (la[i] != le[i] && !linesAgree(la[i], le[i], a))
            return TraceMatch::Differs;
    return TraceMatch::Approximate;
}

} // namespace corpus

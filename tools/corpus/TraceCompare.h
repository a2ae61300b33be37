// How a recorded trace is compared with ours. Exactly, line for line, unless
// the test names numbers that may differ within a tolerance: then a line that
// differs still matches when its numbers agree within that tolerance and the
// text around them is the same.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace corpus {

struct Approximations {
    bool present = false;
    bool bareNumbers = false;            // a whole line that is one number
    std::vector<QRegularExpression> patterns; // each capture group is a number
    double epsilon = 0;                  // absolute tolerance
    double maxRelative = 2.220446049250313e-16; // relative tolerance (one ulp by default)

    // Reads one `key = value` line of the test's [approximations] table;
    // returns false for a key it does not know or a value it cannot read.
    bool readKey(const QString &key, const QString &value);
};

enum class TraceMatch { Exact, Approximate, Differs };

bool numbersAgree(double actual, double expected, const Approximations &a);
TraceMatch compareTraces(const QString &actual, const QString &expected, const Approximations &a);

} // namespace corpus

// The Date class: times as milliseconds since 1970 (UTC), read and changed
// in local time or UTC.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace flash::avm1 {

using namespace bind;

namespace {

// Every getter returns this NaN when the object is not a Date or holds no valid time, so scripts
// get NaN back instead of an error.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only a boxed object flagged isDate yields its stored number; a null self or any other object
// reads as NaN, so Date methods borrowed onto other objects return NaN.
double dateValue(Object *self)
{
    if (self && self->kind() == Object::Kind::Boxed && static_cast<BoxedObject *>(self)->isDate)
        return static_cast<BoxedObject *>(self)->primitive.asNumber();
    return kNaN;
}

// The moment as a calendar time, in UTC or in the host's local zone.
QDateTime dateOf(Interpreter &in, Object *self, bool utc)
{
    double ms = dateValue(self);
    if (std::isnan(ms))
        return {};
    // The cast truncates fractional milliseconds toward zero before Qt sees them, so 1.9 ms reads
    // as 1 ms.
    const qint64 t = static_cast<qint64>(ms);
    if (utc)
        return QDateTime::fromMSecsSinceEpoch(t, Qt::UTC);
    // The offset is asked of the host for this very moment, so dates in another daylight-saving
    // season each get the offset in force then.
    return QDateTime::fromMSecsSinceEpoch(t, Qt::OffsetFromUTC, in.host().utcOffsetSeconds(ms));
}

// A local calendar time (as ms counted as though it were UTC) to UTC.
double localToUtc(Interpreter &in, double localMs)
{
    // Two passes: first subtract the offset found by reading localMs as if it were UTC, then ask
    // again at that guess. Near a daylight-saving change, the offset used is the one in force at
    // the resulting moment. With a steady +3600 s offset, local 12:00 gives the guess 11:00 and
    // then 11:00 UTC.
    const double guess = localMs - 1000.0 * in.host().utcOffsetSeconds(localMs);
    return localMs - 1000.0 * in.host().utcOffsetSeconds(guess);
}

QString dateText(const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("Invalid Date");
    // Offset in minutes; -300 gives the zone text GMT-0500 and 90 gives GMT+0130.
    int off = t.offsetFromUtc() / 60;
    QString zone = QStringLiteral("GMT%1%2%3")
                       .arg(off < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(std::abs(off) / 60, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(off) % 60, 2, 10, QLatin1Char('0'));
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Fields run weekday, month, day, time, zone, year. Qt numbers weekdays 1 (Monday) to 7
    // (Sunday), so % 7 turns Sunday into index 0 of days.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(QLatin1String(days[t.date().dayOfWeek() % 7]), QLatin1String(months[t.date().month() - 1]))
        .arg(t.date().day())
        .arg(t.time().toString(QStringLiteral("HH:mm:ss")), zone)
        .arg(t.date().year());
}

} // namespace

// Date and its methods.
void installDateClass(Interpreter &in)
{
    auto &p = in.protos;
    // The first function answers Date() called without new: it ignores its arguments and returns
    // the current time as text. The second builds the object for new Date(...).
    FunctionObject *dateCtor = defineClass(in, in.global(), "Date", p.date,
        [](Interpreter &in, Object *, const Args &) -> Value {
            const double now = in.host().dateNowMs();
            return dateText(QDateTime::fromMSecsSinceEpoch(qint64(now), Qt::OffsetFromUTC,
                                                           in.host().utcOffsetSeconds(now)));
        },
        [](Interpreter &in, Object *, const Args &a) -> Value {
            // The box starts at 0 and always receives its real value at the end of this function.
            auto *d = in.make<BoxedObject>(in.protos.date, Value(0.0));
            d->isDate = true;
            double ms;
            if (a.empty()) {
                ms = in.host().dateNowMs();
            } else if (a.size() == 1) {
                // A single argument is taken through toNumber as milliseconds since 1970 UTC, with
                // no local-time conversion.
                ms = in.toNumber(a[0]);
            } else {
                // With two or more arguments they are year, month, day, hours, minutes, seconds,
                // ms. The day defaults to 1 and the rest to 0; arguments beyond seven are ignored.
                double f[7] = {0, 0, 1, 0, 0, 0, 0};
                for (size_t i = 0; i < 7 && i < a.size(); ++i)
                    f[i] = in.toNumber(a[i]);
                bool finite = true;
                for (double x : f)
                    finite = finite && std::isfinite(x);
                // Any NaN or infinite field makes the whole date NaN.
                if (!finite) {
                    ms = kNaN;
                } else {
                    int year = int(f[0]);
                    // Years 0 to 99 mean 1900 to 1999, so 99 becomes 1999; negative years and
                    // years from 100 up stay as given.
                    if (year >= 0 && year < 100)
                        year += 1900;
                    QDate date(year, 1, 1);
                    // Month and day are added as offsets from January 1, so out-of-range values
                    // roll over: month 12 lands in January of the next year, and day 0 is the last
                    // day of the previous month.
                    date = date.addMonths(int(f[1])).addDays(qint64(f[2]) - 1);
                    QDateTime t(date, QTime(0, 0), Qt::UTC);
                    // The time fields are summed into one millisecond count, so hours 25 moves
                    // into the next day. The calendar time is local, so it is converted to UTC
                    // afterwards.
                    t = t.addMSecs(qint64(f[3] * 3600000 + f[4] * 60000 + f[5] * 1000 + f[6]));
                    ms = localToUtc(in, double(t.toMSecsSinceEpoch()));
                }
            }
            d->primitive = Value(ms);
            return Value(d);
        });
    (void)dateCtor;
    // utc picks the zone dateOf reads in, and part picks the case of the getter's switch.
    struct DatePart { const char *name; bool utc; int part; };
    const DatePart parts[] = {
        {"getFullYear", false, 0}, {"getMonth", false, 1}, {"getDate", false, 2}, {"getDay", false, 3},
        {"getHours", false, 4}, {"getMinutes", false, 5}, {"getSeconds", false, 6}, {"getMilliseconds", false, 7},
        {"getUTCFullYear", true, 0}, {"getUTCMonth", true, 1}, {"getUTCDate", true, 2}, {"getUTCDay", true, 3},
        {"getUTCHours", true, 4}, {"getUTCMinutes", true, 5}, {"getUTCSeconds", true, 6}, {"getUTCMilliseconds", true, 7},
        {"getYear", false, 8}};
    for (const DatePart &dp : parts) {
        const bool utc = dp.utc;
        const int part = dp.part;
        // utc and part are copied into the closure because dp does not outlive this loop.
        method(in, p.date, dp.name, [utc, part](Interpreter &in, Object *self, const Args &) -> Value {
            QDateTime t = dateOf(in, self, utc);
            if (!t.isValid())
                return kNaN;
            switch (part) {
            case 0: return t.date().year();
            // Qt months are 1-based; scripts expect 0 for January.
            case 1: return t.date().month() - 1;
            case 2: return t.date().day();
            case 3: return t.date().dayOfWeek() % 7;
            case 4: return t.time().hour();
            case 5: return t.time().minute();
            case 6: return t.time().second();
            case 7: return t.time().msec();
            // Part 8 (getYear) counts years from 1900, so 2000 reads as 100.
            default: return t.date().year() - 1900;
            }
        });
    }
    method(in, p.date, "getTime", [](Interpreter &, Object *self, const Args &) -> Value { return dateValue(self); });
    method(in, p.date, "valueOf", [](Interpreter &, Object *self, const Args &) -> Value { return dateValue(self); });
    method(in, p.date, "getTimezoneOffset", [](Interpreter &in, Object *self, const Args &) -> Value {
        QDateTime t = dateOf(in, self, false);
        // Qt gives seconds east of UTC; scripts get minutes west. An offset of +3600 s reads as
        // -60.
        return t.isValid() ? Value(-t.offsetFromUtc() / 60) : Value(kNaN);
    });
    method(in, p.date, "setTime", [](Interpreter &in, Object *self, const Args &a) -> Value {
        // Only a real Date is changed, and any number, NaN included, is stored as given. The
        // return value is the new time, or NaN for a non-Date.
        if (self && self->kind() == Object::Kind::Boxed && static_cast<BoxedObject *>(self)->isDate)
            static_cast<BoxedObject *>(self)->primitive = Value(in.toNumber(arg(a, 0)));
        return dateValue(self);
    });
    method(in, p.date, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        return dateText(dateOf(in, self, false));
    });
}

} // namespace flash::avm1

// Script values and the number/text conversions that do not need an object
// model (those that may call valueOf/toString live in the interpreter).
#pragma once

#include <QString>

#include <cstdint>

namespace flash::avm1 {

class Object;

class Value {
public:
    enum Type : uint8_t { Undefined, Null, Bool, Number, String, ObjectRef };

    Value() = default;
    Value(bool b) : m_type(Bool), m_bool(b) {}
    Value(double n) : m_type(Number), m_number(n) {}
    Value(int n) : m_type(Number), m_number(n) {}
    Value(const QString &s) : m_type(String), m_string(s) {}
    Value(const char *s) : m_type(String), m_string(QString::fromUtf8(s)) {}
    Value(Object *o) : m_type(o ? ObjectRef : Null), m_object(o) {}
    static Value null() { Value v; v.m_type = Null; return v; }

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Undefined; }
    bool isNull() const { return m_type == Null; }
    bool isNullish() const { return m_type == Undefined || m_type == Null; }
    bool isBool() const { return m_type == Bool; }
    bool isNumber() const { return m_type == Number; }
    bool isString() const { return m_type == String; }
    bool isObject() const { return m_type == ObjectRef; }

    bool asBool() const { return m_bool; }
    double asNumber() const { return m_number; }
    const QString &asString() const { return m_string; }
    Object *asObject() const { return m_type == ObjectRef ? m_object : nullptr; }

private:
    Type m_type = Undefined;
    bool m_bool = false;
    double m_number = 0;
    QString m_string;
    Object *m_object = nullptr;
};

// Number to text as the player prints it: integers plainly, otherwise up to 15
// significant digits, exponent form ("1e+21", "1.5e-7") below 1e-5 and from 1e15 up.
QString numberToString(double n);
// Number to text in another radix (2..36), as Number.prototype.toString(radix).
QString numberToRadixString(double n, int radix);
// Text to number as ToNumber does for the given movie version: SWF 6+ reads
// "0x1F" and "017" (octal) as integers; SWF 5+ rejects trailing garbage with NaN;
// SWF 4 gives 0 for anything it cannot read.
double stringToNumber(const QString &s, int swfVersion);
// The lenient reading parseFloat uses: leading number, trailing garbage ignored.
double parseFloatPrefix(const QString &s);

int32_t toInt32(double n);
uint32_t toUint32(double n);

} // namespace flash::avm1

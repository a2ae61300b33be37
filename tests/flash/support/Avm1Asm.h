// A small assembler for hand-written action bytecode in tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace avm1test {

// One operand of a Push action.
struct PushItem {
    enum Kind { Str, Float, Dbl, Int, Bool, Null, Undef, Reg, Const } kind;
    QString s;
    double d = 0;
    int i = 0;
    PushItem(const char *v) : kind(Str), s(QString::fromUtf8(v)) {}
    PushItem(const QString &v) : kind(Str), s(v) {}
    PushItem(double v) : kind(Dbl), d(v) {}
    PushItem(int v) : kind(Int), i(v) {}
    PushItem(bool v) : kind(Bool), i(v) {}
    PushItem(Kind k, int v = 0) : kind(k), i(v) {}
};
inline PushItem reg(int n) { return PushItem(PushItem::Reg, n); }
inline PushItem cst(int n) { return PushItem(PushItem::Const, n); }
inline PushItem null() { return PushItem(PushItem::Null); }
inline PushItem undef() { return PushItem(PushItem::Undef); }
inline PushItem f32(double v) { PushItem p(PushItem::Float); p.d = v; return p; }

namespace op {
enum : uint8_t {
    End = 0x00, NextFrame = 0x04, PrevFrame = 0x05, Play = 0x06, Stop = 0x07, ToggleQuality = 0x08,
    StopSounds = 0x09, Add = 0x0A, Subtract = 0x0B, Multiply = 0x0C, Divide = 0x0D, Equals = 0x0E,
    Less = 0x0F, And = 0x10, Or = 0x11, Not = 0x12, StringEquals = 0x13, StringLength = 0x14,
    StringExtract = 0x15, Pop = 0x17, ToInteger = 0x18, GetVariable = 0x1C, SetVariable = 0x1D,
    SetTarget2 = 0x20, StringAdd = 0x21, GetProperty = 0x22, SetProperty = 0x23, CloneSprite = 0x24,
    RemoveSprite = 0x25, Trace = 0x26, StartDrag = 0x27, EndDrag = 0x28, StringLess = 0x29,
    Throw = 0x2A, CastOp = 0x2B, ImplementsOp = 0x2C, RandomNumber = 0x30, MBStringLength = 0x31,
    CharToAscii = 0x32, AsciiToChar = 0x33, GetTime = 0x34, MBStringExtract = 0x35,
    Delete = 0x3A, Delete2 = 0x3B, DefineLocal = 0x3C, CallFunction = 0x3D, Return = 0x3E,
    Modulo = 0x3F, NewObject = 0x40, DefineLocal2 = 0x41, InitArray = 0x42, InitObject = 0x43,
    TypeOf = 0x44, TargetPath = 0x45, Enumerate = 0x46, Add2 = 0x47, Less2 = 0x48, Equals2 = 0x49,
    ToNumber = 0x4A, ToString = 0x4B, PushDuplicate = 0x4C, StackSwap = 0x4D, GetMember = 0x4E,
    SetMember = 0x4F, Increment = 0x50, Decrement = 0x51, CallMethod = 0x52, NewMethod = 0x53,
    InstanceOf = 0x54, Enumerate2 = 0x55, BitAnd = 0x60, BitOr = 0x61, BitXor = 0x62,
    BitLShift = 0x63, BitRShift = 0x64, BitURShift = 0x65, StrictEquals = 0x66, Greater = 0x67,
    StringGreater = 0x68, Extends = 0x69,
};
}

class Asm {
public:
    Asm &act(uint8_t code);                                // action without payload
    Asm &act(uint8_t code, const QByteArray &payload);     // action with payload
    Asm &push(std::initializer_list<PushItem> items);
    Asm &constantPool(const QStringList &strings);
    Asm &storeRegister(int n);
    Asm &gotoFrame(int zeroBased);
    Asm &gotoLabel(const QString &label);
    Asm &gotoFrame2(bool play, int bias = -1);
    Asm &setTarget(const QString &path);
    Asm &getUrl(const QString &url, const QString &target);
    Asm &getUrl2(uint8_t flags);
    Asm &label(const QString &name);
    Asm &jump(const QString &label);
    Asm &ifTrue(const QString &label);
    Asm &defineFunction(const QString &name, const QStringList &params, const Asm &body);
    struct Param { int reg; QString name; };
    Asm &defineFunction2(const QString &name, int registers, uint16_t flags,
                         const std::vector<Param> &params, const Asm &body);
    Asm &with(const Asm &body);
    // flags: 1 catch, 2 finally; catchName empty with catchReg >= 0 puts it in a register.
    Asm &tryBlock(const Asm &body, const Asm *catchBody, const Asm *finallyBody,
                  const QString &catchName, int catchReg = -1);
    // Shorthands
    Asm &trace() { return act(op::Trace); }
    Asm &traceValue(std::initializer_list<PushItem> items) { push(items); return trace(); }

    QByteArray code() const; // the bytes, branch targets resolved, without a closing End
    QByteArray bytes() const { return code() + QByteArray(1, '\0'); }

private:
    QByteArray m_bytes;
    std::map<QString, int> m_labels;
    std::vector<std::pair<int, QString>> m_fixups; // offset of the s16, label
};

} // namespace avm1test

// A small assembler for hand-written action bytecode in tests.
#pragma once

#include "Avm1Opcodes.h"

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
    // kind picks the type byte push() writes. s, d and i hold the value for string, floating and
    // integer-like kinds.
    enum Kind { Str, Float, Dbl, Int, Bool, Null, Undef, Reg, Const } kind;
    QString s;
    double d = 0;
    int i = 0;
    PushItem(const char *v) : kind(Str), s(QString::fromUtf8(v)) {}
    PushItem(const QString &v) : kind(Str), s(v) {}
    // A plain double literal becomes the 8-byte double form; f32 gives the 4-byte float form.
    PushItem(double v) : kind(Dbl), d(v) {}
    // Integer literals take the 32-bit integer form, so 1 and 1.0 encode differently.
    PushItem(int v) : kind(Int), i(v) {}
    PushItem(bool v) : kind(Bool), i(v) {}
    // Used for registers, pool constants, null and undefined. Here v is the register number or the
    // pool index.
    PushItem(Kind k, int v = 0) : kind(k), i(v) {}
};
inline PushItem reg(int n) { return PushItem(PushItem::Reg, n); }
inline PushItem cst(int n) { return PushItem(PushItem::Const, n); }
inline PushItem null() { return PushItem(PushItem::Null); }
inline PushItem undef() { return PushItem(PushItem::Undef); }
inline PushItem f32(double v) { PushItem p(PushItem::Float); p.d = v; return p; }

namespace op = flash::avm1::op;

// Builds a byte sequence action by action. Each method appends and returns *this so calls chain,
// and nested bodies are passed in as finished Asm objects.
class Asm {
public:
    Asm &act(uint8_t code);                                // action without payload
    Asm &act(uint8_t code, const QByteArray &payload);     // action with payload
    Asm &push(std::initializer_list<PushItem> items);
    Asm &constantPool(const QStringList &strings);
    Asm &storeRegister(int n);
    Asm &gotoFrame(int zeroBased);
    Asm &gotoLabel(const QString &label);
    // The default bias of -1 leaves the bias field out.
    Asm &gotoFrame2(bool play, int bias = -1);
    Asm &setTarget(const QString &path);
    Asm &getUrl(const QString &url, const QString &target);
    Asm &getUrl2(uint8_t flags);
    Asm &label(const QString &name);
    Asm &jump(const QString &label);
    Asm &ifTrue(const QString &label);
    Asm &defineFunction(const QString &name, const QStringList &params, const Asm &body);
    // The register the parameter is bound to, and its name.
    struct Param { int reg; QString name; };
    Asm &defineFunction2(const QString &name, int registers, uint16_t flags,
                         const std::vector<Param> &params, const Asm &body);
    Asm &with(const Asm &body);
    // flags: 1 catch, 2 finally; catchName empty with catchReg >= 0 puts it in a register.
    Asm &tryBlock(const Asm &body, const Asm *catchBody, const Asm *finallyBody,
                  const QString &catchName, int catchReg = -1);
    // Shorthands
    Asm &trace() { return act(op::Trace); }
    // Pushes the items and then traces the value on top of the stack.
    Asm &traceValue(std::initializer_list<PushItem> items) { push(items); return trace(); }

    QByteArray code() const; // the bytes, branch targets resolved, without a closing End
    // Appends one zero byte as End, making a complete action block.
    QByteArray bytes() const { return code() + QByteArray(1, '\0'); }

private:
    QByteArray m_bytes;
    // Maps a label name to its byte offset in m_bytes. label() fills it and code() reads it to
    // resolve branches.
    std::map<QString, int> m_labels;
    std::vector<std::pair<int, QString>> m_fixups; // offset of the s16, label
};

} // namespace avm1test

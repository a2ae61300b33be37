/*
 * Encodes action bytecode for tests. Each Asm method appends one action to m_bytes as an opcode
 * byte; payload actions add a little-endian 16-bit length and the payload. Function bodies, with
 * blocks and try blocks are separate Asm objects. Their resolved code() is appended right after
 * the owning action, whose length fields state the body sizes. Branches write a zero placeholder
 * and record a fixup, and code() patches every fixup from the label map, so a label may come
 * before or after the branch that uses it.
 */
#include "Avm1Asm.h"

#include <cstring>

namespace avm1test {

namespace {
// Integers go out little-endian one masked byte at a time, so a negative int keeps its
// two's-complement low bytes.
void u8(QByteArray &b, int v) { b.append(char(v & 0xFF)); }
void u16(QByteArray &b, int v) { u8(b, v); u8(b, v >> 8); }
void u32(QByteArray &b, uint32_t v) { u16(b, int(v & 0xFFFF)); u16(b, int(v >> 16)); }
// Strings are UTF-8 followed by a terminating zero byte.
void cstr(QByteArray &b, const QString &s) { b.append(s.toUtf8()); b.append('\0'); }
}

Asm &Asm::act(uint8_t code)
{
    u8(m_bytes, code);
    return *this;
}

// The length counts only the payload, not the opcode or the length field. A 1-byte payload gives:
// opcode, 01 00, then the byte.
Asm &Asm::act(uint8_t code, const QByteArray &payload)
{
    u8(m_bytes, code);
    u16(m_bytes, int(payload.size()));
    m_bytes.append(payload);
    return *this;
}

// Every operand is a type byte followed by its value, and all operands share a single Push action.
Asm &Asm::push(std::initializer_list<PushItem> items)
{
    QByteArray p;
    for (const PushItem &it : items) {
        switch (it.kind) {
        case PushItem::Str: u8(p, 0); cstr(p, it.s); break;
        // The float is narrowed to single precision and its raw bits are written little-endian.
        case PushItem::Float: { u8(p, 1); float f = float(it.d); uint32_t bits; std::memcpy(&bits, &f, 4); u32(p, bits); break; }
        // The double is written high 32-bit word first, each word little-endian. 1.0 (bits
        // 0x3FF0000000000000) becomes 00 00 F0 3F 00 00 00 00.
        case PushItem::Dbl: {
            u8(p, 6);
            uint64_t bits;
            std::memcpy(&bits, &it.d, 8);
            u32(p, uint32_t(bits >> 32));
            u32(p, uint32_t(bits));
            break;
        }
        case PushItem::Int: u8(p, 7); u32(p, uint32_t(it.i)); break;
        case PushItem::Bool: u8(p, 5); u8(p, it.i); break;
        case PushItem::Null: u8(p, 2); break;
        case PushItem::Undef: u8(p, 3); break;
        case PushItem::Reg: u8(p, 4); u8(p, it.i); break;
        // Pool indices below 256 use the one-byte form and larger ones the two-byte form.
        case PushItem::Const:
            if (it.i < 256) { u8(p, 8); u8(p, it.i); } else { u8(p, 9); u16(p, it.i); }
            break;
        }
    }
    return act(op::Push, p);
}

Asm &Asm::constantPool(const QStringList &strings)
{
    QByteArray p;
    // The string count comes first, then each string zero-terminated.
    u16(p, int(strings.size()));
    for (const QString &s : strings)
        cstr(p, s);
    return act(op::ConstantPool, p);
}

Asm &Asm::storeRegister(int n) { QByteArray p; u8(p, n); return act(op::StoreRegister, p); }
Asm &Asm::gotoFrame(int f) { QByteArray p; u16(p, f); return act(op::GotoFrame, p); }
Asm &Asm::gotoLabel(const QString &l) { QByteArray p; cstr(p, l); return act(op::GotoLabel, p); }
Asm &Asm::setTarget(const QString &t) { QByteArray p; cstr(p, t); return act(op::SetTarget, p); }
Asm &Asm::getUrl2(uint8_t flags) { QByteArray p; u8(p, flags); return act(op::GetUrl2, p); }

Asm &Asm::gotoFrame2(bool play, int bias)
{
    QByteArray p;
    // Bit 1 means play and bit 2 means a 16-bit bias follows. A negative bias leaves both the bit
    // and the field out.
    u8(p, (play ? 1 : 0) | (bias >= 0 ? 2 : 0));
    if (bias >= 0)
        u16(p, bias);
    return act(op::GotoFrame2, p);
}

Asm &Asm::getUrl(const QString &url, const QString &target)
{
    QByteArray p;
    cstr(p, url);
    cstr(p, target);
    return act(op::GetUrl, p);
}

Asm &Asm::label(const QString &name)
{
    // A label stores the current byte offset, so it marks whatever action is emitted next.
    // Defining the same name again moves it.
    m_labels[name] = int(m_bytes.size());
    return *this;
}

Asm &Asm::jump(const QString &l)
{
    // The offset field is the last two bytes of the action just written, hence size minus 2.
    act(op::Jump, QByteArray(2, '\0'));
    m_fixups.emplace_back(int(m_bytes.size()) - 2, l);
    return *this;
}

Asm &Asm::ifTrue(const QString &l)
{
    act(op::If, QByteArray(2, '\0'));
    m_fixups.emplace_back(int(m_bytes.size()) - 2, l);
    return *this;
}

Asm &Asm::defineFunction(const QString &name, const QStringList &params, const Asm &body)
{
    QByteArray code = body.code();
    QByteArray p;
    cstr(p, name);
    u16(p, int(params.size()));
    for (const QString &s : params)
        cstr(p, s);
    u16(p, int(code.size()));
    // The declared code size makes the body bytes appended after the action belong to the
    // function.
    act(op::DefineFunction, p);
    m_bytes.append(code);
    return *this;
}

Asm &Asm::defineFunction2(const QString &name, int registers, uint16_t flags,
                          const std::vector<Param> &params, const Asm &body)
{
    QByteArray code = body.code();
    QByteArray p;
    cstr(p, name);
    u16(p, int(params.size()));
    u8(p, registers);
    u16(p, flags);
    for (const Param &prm : params) {
        u8(p, prm.reg);
        cstr(p, prm.name);
    }
    u16(p, int(code.size()));
    act(op::DefineFunction2, p);
    m_bytes.append(code);
    return *this;
}

Asm &Asm::with(const Asm &body)
{
    QByteArray code = body.code();
    QByteArray p;
    u16(p, int(code.size()));
    act(op::With, p);
    m_bytes.append(code);
    return *this;
}

Asm &Asm::tryBlock(const Asm &body, const Asm *catchBody, const Asm *finallyBody,
                   const QString &catchName, int catchReg)
{
    QByteArray t = body.code();
    QByteArray c = catchBody ? catchBody->code() : QByteArray();
    QByteArray f = finallyBody ? finallyBody->code() : QByteArray();
    QByteArray p;
    // Flag bits: 1 means a catch block is present, 2 a finally block, 4 that the caught value goes
    // to a register instead of a named variable.
    u8(p, (catchBody ? 1 : 0) | (finallyBody ? 2 : 0) | (catchReg >= 0 ? 4 : 0));
    u16(p, int(t.size()));
    u16(p, int(c.size()));
    u16(p, int(f.size()));
    if (catchReg >= 0)
        u8(p, catchReg);
    else
        cstr(p, catchName);
    act(op::Try, p);
    // The three blocks follow the action back to back, in the order and sizes declared above. An
    // absent block adds zero bytes.
    m_bytes.append(t + c + f);
    return *this;
}

// Works on a copy, so the builder can keep growing and be resolved again later.
QByteArray Asm::code() const
{
    QByteArray out = m_bytes;
    for (const auto &[at, name] : m_fixups) {
        auto it = m_labels.find(name);
        // A label that was never defined resolves to position 0 of this Asm's bytes.
        int target = it == m_labels.end() ? 0 : it->second;
        // Offsets count from the end of the branch action, two bytes past the field. A jump at the
        // very start has its field at 3; jumping back to a label at 0 gives -5, stored FB FF.
        int offset = target - (at + 2);
        out[at] = char(offset & 0xFF);
        out[at + 1] = char((offset >> 8) & 0xFF);
    }
    return out;
}

} // namespace avm1test

#include "InputWatchdog.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Each look is one round trip to the X server (both questions go out before
// either answer is read); twenty a second answer a key or a move within a
// blink and keep an idle show cheap.
constexpr auto kLookInterval = std::chrono::milliseconds(50);

// What the display says at one look.
struct Look {
    QPoint pointer;
    uint16_t mask = 0;                 // buttons and modifiers held
    std::array<uint8_t, 32> keys{};    // one bit per key code
};

bool takeLook(xcb_connection_t *c, xcb_window_t root, Look &look)
{
    const xcb_query_pointer_cookie_t pointer = xcb_query_pointer(c, root);
    const xcb_query_keymap_cookie_t keymap = xcb_query_keymap(c);
    xcb_query_pointer_reply_t *p = xcb_query_pointer_reply(c, pointer, nullptr);
    xcb_query_keymap_reply_t *k = xcb_query_keymap_reply(c, keymap, nullptr);
    const bool ok = p && k;
    if (ok) {
        look.pointer = QPoint(p->root_x, p->root_y);
        look.mask = p->mask;
        std::copy(std::begin(k->keys), std::end(k->keys), look.keys.begin());
    }
    std::free(p);
    std::free(k);
    return ok;
}

bool keyDown(const Look &look, int code) { return look.keys[size_t(code) / 8] & (1u << (code % 8)); }

// The first key symbol of every key code, to tell the keys the rule cares about.
class KeyNames {
public:
    KeyNames(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        m_first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *r = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!r)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(r);
        const int per = r->keysyms_per_keycode;
        const int listed = xcb_get_keyboard_mapping_keysyms_length(r);
        for (int i = 0; i < count && per > 0 && (i + 1) * per <= listed; ++i)
            m_syms.push_back(syms[i * per]);
        std::free(r);
    }

    int qtKey(int code) const
    {
        const int i = code - m_first;
        const xcb_keysym_t sym = i >= 0 && i < int(m_syms.size()) ? m_syms[size_t(i)] : 0;
        if (sym == 0xffe9 || sym == 0xffea) // Alt_L, Alt_R
            return Qt::Key_Alt;
        if (sym == 0xfe03) // ISO_Level3_Shift
            return Qt::Key_AltGr;
        if (sym >= 0xffbe && sym <= 0xffe0) // F1 .. F35
            return Qt::Key_F1 + int(sym - 0xffbe);
        return Qt::Key_unknown;
    }

private:
    int m_first = 0;
    std::vector<xcb_keysym_t> m_syms;
};

Qt::KeyboardModifiers modifiersOf(uint16_t mask)
{
    Qt::KeyboardModifiers m;
    if (mask & XCB_MOD_MASK_SHIFT)
        m |= Qt::ShiftModifier;
    if (mask & XCB_MOD_MASK_CONTROL)
        m |= Qt::ControlModifier;
    if (mask & XCB_MOD_MASK_1)
        m |= Qt::AltModifier;
    return m;
}

// The input between two looks: a move, newly pressed buttons, newly pressed keys.
std::vector<WatchedInput> inputBetween(const Look &before, const Look &now, QPoint start, const KeyNames &names)
{
    std::vector<WatchedInput> found;
    WatchedInput base;
    base.pointer = now.pointer;
    base.startPointer = start;
    base.modifiers = modifiersOf(now.mask);
    if (now.pointer != before.pointer || now.pointer != start)
        found.push_back(base);
    static const struct { uint16_t bit; Qt::MouseButton button; } kButtons[] = {
        {XCB_BUTTON_MASK_1, Qt::LeftButton}, {XCB_BUTTON_MASK_2, Qt::MiddleButton}, {XCB_BUTTON_MASK_3, Qt::RightButton}};
    for (const auto &b : kButtons) {
        if ((now.mask & b.bit) && !(before.mask & b.bit)) {
            WatchedInput e = base;
            e.kind = WatchedInput::ButtonDown;
            e.button = b.button;
            found.push_back(e);
        }
    }
    for (int code = 8; code < 256; ++code) {
        if (keyDown(now, code) && !keyDown(before, code)) {
            WatchedInput e = base;
            e.kind = WatchedInput::KeyDown;
            e.key = names.qtKey(code);
            found.push_back(e);
        }
    }
    return found;
}

} // namespace

InputWatchdog::InputWatchdog(Rule rule, int graceMs, bool hardExit)
    : m_rule(std::move(rule)), m_graceMs(graceMs), m_hardExit(hardExit)
{
}

InputWatchdog::~InputWatchdog() { stop(); }

bool InputWatchdog::start()
{
    if (m_thread.joinable())
        return true;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    m_stopping = false;
    m_thread = std::thread([this, c] { run(c); });
    return true;
}

void InputWatchdog::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void InputWatchdog::run(void *connection)
{
    auto *c = static_cast<xcb_connection_t *>(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    const xcb_window_t root = it.data ? it.data->root : 0;
    const KeyNames names(c);
    Look before;
    const bool seeing = root && takeLook(c, root, before);
    const QPoint start = before.pointer;
    std::unique_lock lock(m_mutex);
    while (seeing && !m_stopping && !m_exitRequested) {
        m_wake.wait_for(lock, kLookInterval, [this] { return m_stopping; });
        if (m_stopping)
            break;
        Look now;
        if (!takeLook(c, root, now))
            break; // the display went away; the program ends with it
        for (const WatchedInput &input : inputBetween(before, now, start, names)) {
            if (m_rule(input)) {
                m_exitRequested = true;
                break;
            }
        }
        before = now;
    }
    xcb_disconnect(c);
    if (!m_exitRequested)
        return;
    // The program was told; give it the grace period to end on its own.
    const bool stopped = m_wake.wait_for(lock, std::chrono::milliseconds(m_graceMs), [this] { return m_stopping; });
    if (!stopped && m_hardExit)
        _exit(0); // its main thread is stuck: the person at the screen comes first
}

} // namespace platform

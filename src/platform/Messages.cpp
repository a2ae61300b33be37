/*
 * Routes message boxes through one process-wide interceptor slot. showMessage fills in the default
 * buttons first. It then hands the request to the interceptor when one is set. Without one, it
 * returns a fallback answer when no window can be shown, or else runs a modal QMessageBox.
 * MessageRecorder swaps its own interceptor into the slot for its lifetime and puts the previous
 * one back, so recorders nest when they are destroyed in reverse order.
 */
#include "Messages.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QtDebug>

namespace platform {

namespace {

MessageInterceptor &interceptorSlot()
{
    // A function-local static, so one slot is shared by every caller in the process.
    static MessageInterceptor interceptor;
    return interceptor;
}

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int firstButton(int buttons)
{
    // Returns the lowest offered bit, so Yes|No gives Yes. With no bit in the range, the answer is
    // Ok.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return bit;
    }
    return QMessageBox::Ok;
}

bool canShowWindows()
{
    // The cast fails for a plain QCoreApplication and when no application exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

} // namespace

int showMessage(const MessageRequest &request)
{
    // This is done before the interceptor sees the request, so interceptors never get 0 buttons.
    const int buttons = request.buttons ? request.buttons : int(QMessageBox::Ok);
    if (const MessageInterceptor &intercept = interceptorSlot()) {
        MessageRequest copy = request;
        copy.buttons = buttons;
        return intercept(copy);
    }
    const int fallback = request.defaultButton ? request.defaultButton : firstButton(buttons);
    if (!canShowWindows()) {
        qWarning().noquote() << "message box not shown (no display):" << request.caption << "-" << request.text;
        return fallback;
    }
    QMessageBox box(toQtIcon(request.icon), request.caption, request.text,
                    QMessageBox::StandardButtons(buttons), request.owner);
    if (request.defaultButton)
        box.setDefaultButton(QMessageBox::StandardButton(request.defaultButton));
    const int answer = box.exec();
    // exec() answers with the standard button of the clicked one; a box closed
    // by the window manager answers with the escape button, if any.
    return answer ? answer : fallback;
}

MessageInterceptor setMessageInterceptor(MessageInterceptor interceptor)
{
    MessageInterceptor previous = std::move(interceptorSlot());
    interceptorSlot() = std::move(interceptor);
    return previous;
}

MessageRecorder::MessageRecorder(int answer)
    : m_answer(answer)
{
    // The lambda reads m_answer when each call comes, so setAnswer changes the answers to later
    // messages. The recorder must outlive the installed interceptor, which its destructor ensures.
    m_previous = setMessageInterceptor([this](const MessageRequest &request) {
        m_messages.push_back(request);
        return m_answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageInterceptor(std::move(m_previous));
}

} // namespace platform

// The message service behind ShowMsg and the programs' question boxes.
// By default it shows a QMessageBox; tests install an interceptor so that no
// modal box ever blocks a headless run.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    // Buttons offered, as QMessageBox::StandardButtons bits; OK when 0.
    int buttons = 0;
    // Button chosen by Enter, a QMessageBox::StandardButton; none when 0.
    int defaultButton = 0;
    // Window the box is modal to; may be null.
    QWidget *owner = nullptr;
};

// Returns the QMessageBox::StandardButton that was chosen.
using MessageInterceptor = std::function<int(const MessageRequest &)>;

// Shows the request (or hands it to the interceptor) and returns the answer.
// Without an interceptor on a platform that cannot show windows ("offscreen",
// "minimal") nothing is shown: the request is written to the debug log and the
// default button (else the first offered one) is the answer, so that a
// forgotten interceptor never hangs a headless run.
int showMessage(const MessageRequest &request);

// Installs an interceptor (an empty function restores the real boxes).
// Returns the one that was installed before.
MessageInterceptor setMessageInterceptor(MessageInterceptor interceptor);

// Scoped interceptor for tests: records every request and answers with `answer`.
// Restores the previous interceptor when it goes.
class MessageRecorder {
public:
    explicit MessageRecorder(int answer = 0x00000400 /* QMessageBox::Ok */);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    const std::vector<MessageRequest> &messages() const { return m_messages; }
    void clear() { m_messages.clear(); }
    void setAnswer(int answer) { m_answer = answer; }

private:
    std::vector<MessageRequest> m_messages;
    int m_answer;
    MessageInterceptor m_previous;
};

} // namespace platform

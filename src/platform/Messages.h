// The message service behind ShowMsg and the programs' question boxes.
// By default it shows a QMessageBox; tests install an interceptor so that no
// modal box ever blocks a headless run.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;
    // Buttons offered, as QMessageBox::StandardButtons bits; OK when 0.
    int buttons = 0;
};

// Returns the QMessageBox::StandardButton that was chosen.
using MessageInterceptor = std::function<int(const MessageRequest &)>;

// Shows the request (or hands it to the interceptor) and returns the answer.
int showMessage(const MessageRequest &request);

// Installs an interceptor (an empty function restores the real boxes).
void setMessageInterceptor(MessageInterceptor interceptor);

// Scoped interceptor for tests: records every request and answers with `answer`.
class MessageRecorder {
public:
    explicit MessageRecorder(int answer = 0x00000400 /* QMessageBox::Ok */);
    ~MessageRecorder();
    const std::vector<MessageRequest> &messages() const { return m_messages; }
    void setAnswer(int answer) { m_answer = answer; }

private:
    std::vector<MessageRequest> m_messages;
    int m_answer;
};

} // namespace platform

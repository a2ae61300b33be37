// The maker's file dialogs behind one seam, so that headless tests can answer
// them: every open and save dialog of the shell and the pages goes through
// openFileDialog/saveFileDialog, which show a QFileDialog unless a test has
// installed an interceptor.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace maker {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    // Folder the dialog starts in.
    QString directory;
    // Filter in the "description|pattern|description|pattern" form the forms use.
    QString filter;
    QWidget *owner = nullptr;
};

// The chosen path, or the empty text for Cancel.
using FileDialogInterceptor = std::function<QString(const FileDialogRequest &)>;

QString openFileDialog(QWidget *owner, const QString &directory, const QString &filter,
                       const QString &caption = QString());
QString saveFileDialog(QWidget *owner, const QString &directory, const QString &filter,
                       const QString &caption = QString());

// Turns "Text files(*.txt)|*.txt|All|*.*" into Qt's ";;"-separated filter list.
// The pattern always travels in the last parentheses, where Qt looks for it,
// even when the description already carries a (possibly different) one.
QString toQtFilter(const QString &filter);

// Installs an interceptor (an empty function restores the real dialogs);
// returns the previous one.
FileDialogInterceptor setFileDialogInterceptor(FileDialogInterceptor interceptor);

// Scoped interceptor for tests: records every request and answers from a queue
// (Cancel once the queue is empty).
class FileDialogScript {
public:
    explicit FileDialogScript(std::vector<QString> answers = {});
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript &) = delete;
    FileDialogScript &operator=(const FileDialogScript &) = delete;

    void push(const QString &answer) { m_answers.push_back(answer); }
    const std::vector<FileDialogRequest> &requests() const { return m_requests; }

private:
    std::vector<QString> m_answers;
    std::vector<FileDialogRequest> m_requests;
    FileDialogInterceptor m_previous;
};

} // namespace maker

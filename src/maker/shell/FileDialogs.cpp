/*
 * Routes every open and save file prompt through one function-local interceptor slot. When the
 * slot holds a callable, that callable gets the request and its return value stands in for the
 * user's choice. When it is empty, a modal QFileDialog is shown, with the pipe-separated filter
 * turned into Qt's form first. setFileDialogInterceptor swaps the slot and hands back what it
 * held. FileDialogScript uses that swap to install a queue-driven answerer for its lifetime and
 * put the previous one back in its destructor.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace maker {

namespace {

FileDialogInterceptor &interceptor()
{
    // Starts as an empty std::function, so the real dialogs are used until an interceptor is
    // installed.
    static FileDialogInterceptor current;
    return current;
}

QString run(FileDialogKind kind, QWidget *owner, const QString &directory, const QString &filter,
            const QString &caption)
{
    FileDialogRequest request{kind, caption, directory, filter, owner};
    if (interceptor())
        return interceptor()(request);
    const QString qtFilter = toQtFilter(filter);
    return kind == FileDialogKind::Open
        ? QFileDialog::getOpenFileName(owner, caption, directory, qtFilter)
        : QFileDialog::getSaveFileName(owner, caption, directory, qtFilter);
}

} // namespace

QString openFileDialog(QWidget *owner, const QString &directory, const QString &filter, const QString &caption)
{
    return run(FileDialogKind::Open, owner, directory, filter, caption);
}

QString saveFileDialog(QWidget *owner, const QString &directory, const QString &filter, const QString &caption)
{
    return run(FileDialogKind::Save, owner, directory, filter, caption);
}

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Pairs are read two parts at a time, and an odd trailing part is dropped. For example, "Text
    // files(*.txt)|*.txt|All|*.*" gives "Text files(*.txt) (*.txt);;All (*.*)". An empty filter
    // splits into one empty part and yields no entries at all.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Semicolons become spaces, so "*.jpg;*.png" turns into "*.jpg *.png", the separator Qt
        // expects inside the parentheses.
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ').trimmed();
        entries << (description.isEmpty() ? patterns : description) + QStringLiteral(" (") + patterns + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

FileDialogInterceptor setFileDialogInterceptor(FileDialogInterceptor next)
{
    FileDialogInterceptor previous = std::move(interceptor());
    interceptor() = std::move(next);
    return previous;
}

FileDialogScript::FileDialogScript(std::vector<QString> answers)
    : m_answers(std::move(answers))
{
    // The lambda captures this, which is why the script cannot be copied. It records the request
    // before answering and takes answers in first-in order.
    m_previous = setFileDialogInterceptor([this](const FileDialogRequest &request) {
        m_requests.push_back(request);
        if (m_answers.empty())
            return QString();
        QString answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    });
}

FileDialogScript::~FileDialogScript()
{
    // Nested scripts must be destroyed in reverse order of creation so each one restores the slot
    // its own constructor replaced.
    setFileDialogInterceptor(std::move(m_previous));
}

} // namespace maker

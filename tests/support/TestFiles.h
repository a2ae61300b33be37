// File and environment helpers shared by every test program.
#pragma once

#include <QByteArray>
#include <QString>

// The whole file; empty when it cannot be read.
QByteArray readBytes(const QString &path);
// Writes the file whole (making its folder first); a failed write fails the
// running test.
void writeBytes(const QString &path, const QByteArray &bytes);
bool exists(const QString &path);

// Sets an environment variable (or removes it, for a null value) for the
// life of the object; the earlier state comes back when it goes.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

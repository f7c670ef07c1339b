/*
 * Runs the SMTP helper script as a child process, first making a throwaway certificate when
 * STARTTLS or implicit TLS is asked for, and talks to it only through its standard output. The
 * script's first line must be "READY <port>". After that, each received message arrives as one
 * JSON line, which nextMessage and drain parse. A failed start leaves the port at 0, so running()
 * is false and a test failure has already been recorded. The destructor stops the process if it
 * still runs.
 */
#pragma once

// A real SMTP server for the mail tests: Debian's python3-aiosmtpd on a free
// loopback port, run by tests/smtp_server.py, stopped when this ends. Every
// wait is bounded, so a server that does not start fails the test instead of
// hanging it.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SmtpTestServer
{
public:
    enum class Tls { None, StartTls, Implicit };

    explicit SmtpTestServer(Tls tls = Tls::None)
    {
        QStringList args{QStringLiteral(GILDORA_SOURCE_DIR "/tests/smtp_server.py")};
        if (tls != Tls::None) {
            // Without the certificate the server is never started, which leaves running() false.
            if (!makeCertificate())
                return;
            args << QStringLiteral("--cert") << certificate() << QStringLiteral("--key")
                 << m_dir.filePath(QStringLiteral("key.pem"));
            if (tls == Tls::Implicit)
                args << QStringLiteral("--implicit");
        }
        // Stderr is kept apart so that readLine sees only the protocol lines; stderr is read only
        // for the failure message.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000)) {
            ADD_FAILURE() << "python3 does not start: " << m_process.errorString().toStdString();
            return;
        }
        const QByteArray line = readLine(20000);
        if (!line.startsWith("READY ")) {
            ADD_FAILURE() << "the SMTP server did not start: " << line.toStdString()
                          << m_process.readAllStandardError().toStdString();
            return;
        }
        // For example, "READY 2525" gives mid(6) "2525" and port 2525; a non-numeric tail gives 0.
        m_port = line.mid(6).trimmed().toInt();
    }

    ~SmtpTestServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // Stdin is closed first, then the destructor waits up to 5 s; the process is killed only
        // if it has not ended by then.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString certificate() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    // The next message the server received; an empty object after the timeout.
    QJsonObject nextMessage(int timeoutMs = 20000)
    {
        const QByteArray line = readLine(timeoutMs);
        // A timeout and a line that is not a JSON object both give an empty object.
        return QJsonDocument::fromJson(line).object();
    }
    // Whatever arrived so far, without waiting long.
    QList<QJsonObject> drain()
    {
        QList<QJsonObject> out;
        for (;;) {
            // Each wait lasts at most 300 ms, and the first wait that yields no full line ends the
            // loop.
            const QByteArray line = readLine(300);
            if (line.isEmpty())
                return out;
            out << QJsonDocument::fromJson(line).object();
        }
    }

private:
    QByteArray readLine(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine()) {
            // The time left is recomputed on each pass, so several partial reads together never
            // wait longer than timeoutMs.
            const int left = timeoutMs - int(t.elapsed());
            if (left <= 0 || m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(left))
                break;
        }
        // Only a complete line is taken. A partial line left at the timeout stays buffered, and an
        // empty array is returned instead.
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    bool makeCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificate(),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl could not make the certificate: " << openssl.readAllStandardError().toStdString()
                          << openssl.errorString().toStdString();
            return false;
        }
        return true;
    }

    // Holds key.pem and cert.pem; the directory is removed when the server object is destroyed.
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

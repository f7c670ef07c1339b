/*
 * Stands in for the user's dialogs in tests. Every message, question and opened target is appended
 * to a public list for later checks, and each answer comes from the front of a queue that the test
 * fills beforehand. When a queue is empty, the default noted beside it applies, so an unscripted
 * prompt declines instead of blocking. confirm and question both log into questions, and the three
 * file and folder pickers draw from the single shared fileAnswers queue in call order.
 */
#pragma once

#include "core/Prompts.h"

#include <QStringList>

#include <deque>

// Answers questions from a script and records every text shown.
class ScriptedPrompts : public Prompts
{
public:
    QStringList informations;
    QStringList errors;
    QStringList questions;
    QStringList opened;
    std::deque<bool> confirmAnswers; // default: No
    std::deque<Answer> questionAnswers; // default: Cancel
    std::deque<QString> fileAnswers; // default: cancelled
    // This is the value openWithDesktop returns after logging the target; set it to false to reach
    // the failure path.
    bool desktopWorks = true;

    void information(const QString &text) override { informations << text; }
    void error(const QString &text) override { errors << text; }
    bool confirm(const QString &text) override
    {
        questions << text;
        if (confirmAnswers.empty())
            return false;
        const bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    Answer question(const QString &text) override
    {
        questions << text;
        if (questionAnswers.empty())
            return Answer::Cancel;
        const Answer a = questionAnswers.front();
        questionAnswers.pop_front();
        return a;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString folder(const QString &, const QString &) override { return nextFile(); }
    bool openWithDesktop(const QString &fileOrUrl) override
    {
        opened << fileOrUrl;
        return desktopWorks;
    }

private:
    QString nextFile()
    {
        if (fileAnswers.empty())
            return QString();
        const QString f = fileAnswers.front();
        fileAnswers.pop_front();
        return f;
    }
};

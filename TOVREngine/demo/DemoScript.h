#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The small part of zsh's grammar the demo Mac's shell understands.
namespace tovr::demoscript {

struct Token {
    QString text;
    bool isOperator = false;
};

// Splits a command line into words and the operators ; && || |, with quotes, escapes and
// $NAME expansion as zsh does them. Command substitution is left as written.
QList<Token> tokenize(const QString& s, const QMap<QString, QString>& variables);

struct Redirect {
    QString fd; // "", "1", "2" or "&" (both)
    QString target;
};
struct SimpleCommand {
    QStringList argv;
    QList<Redirect> redirects;
};
struct Step {
    QString connector; // how it follows the step before: ";", "&&" or "||"
    QList<SimpleCommand> pipeline;
};

QList<Step> parse(const QList<Token>& tokens);

} // namespace tovr::demoscript

/*
 * Turns a command line into tokens and then into steps. tokenize() handles single and double
 * quotes, backslash escapes, $NAME and ${NAME} expansion, comments and the operators ; && || |.
 * parse() groups words into simple commands, joins commands linked by | into a pipeline, starts a
 * new step at each other operator and collects redirections on the command they follow.
 */
#include "demo/DemoScript.h"

#include <QRegularExpression>

namespace tovr::demoscript {

QList<Token> tokenize(const QString& s, const QMap<QString, QString>& variables) {
    QList<Token> tokens;
    QString word;
    bool inWord = false;
    // inWord, not the word's text, decides whether a token is emitted, so '' gives an empty word.
    auto flush = [&] {
        if (inWord)
            tokens.append({word, false});
        word.clear();
        inWord = false;
    };
    auto expand = [&](qsizetype& i) {
        qsizetype j = i + 1;
        // Example: "${HOME}/x" reads the name HOME and continues after the closing brace; a name
        // that is not in `variables` expands to an empty string.
        const bool braced = j < s.size() && s[j] == u'{';
        if (braced)
            ++j;
        const qsizetype start = j;
        while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
            ++j;
        // A $ with no name after it stays a literal "$"; with "${" the "{" is then read as an
        // ordinary character.
        if (j == start) {
            word += u'$';
            return;
        }
        word += variables.value(s.mid(start, j - start));
        if (braced && j < s.size() && s[j] == u'}')
            ++j;
        // Leaves i on the last character used, because the caller's loop increments it next.
        i = j - 1;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        if (c == u'\'') {
            inWord = true;
            qsizetype end = s.indexOf(u'\'', i + 1);
            // An unclosed single quote takes the rest of the line.
            if (end < 0)
                end = s.size();
            word += s.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            inWord = true;
            for (++i; i < s.size() && s[i] != u'"'; ++i) {
                if (s[i] == u'\\' && i + 1 < s.size() && QStringView(u"\\\"$`").contains(s[i + 1]))
                    word += s[++i];
                else if (s[i] == u'$')
                    expand(i);
                else
                    word += s[i];
            }
        } else if (c == u'\\' && i + 1 < s.size()) {
            inWord = true;
            word += s[++i];
        } else if (c == u'$') {
            inWord = true;
            expand(i);
        } else if (c == u' ' || c == u'\t') {
            flush();
        } else if (c == u'\n' || c == u';') {
            flush();
            tokens.append({QStringLiteral(";"), true});
        } else if (c == u'#' && !inWord) {
            const qsizetype end = s.indexOf(u'\n', i);
            i = end < 0 ? s.size() : end - 1;
        } else if (c == u'&' && next == u'&') {
            flush();
            tokens.append({QStringLiteral("&&"), true});
            ++i;
        } else if (c == u'|') {
            flush();
            tokens.append({next == u'|' ? QStringLiteral("||") : QStringLiteral("|"), true});
            if (next == u'|')
                ++i;
        } else {
            inWord = true;
            word += c;
        }
    }
    flush();
    return tokens;
}

QList<Step> parse(const QList<Token>& tokens) {
    // Example: "2>&1" gives fd "2", target "&1"; ">>log" gives fd "", target "log"; a lone ">"
    // takes the next word as its target.
    static const QRegularExpression redirect(QStringLiteral("^(\\d?|&)>>?(.*)$"));
    // The first step starts with ";" so it always runs, and it begins with an empty command ready
    // for words.
    QList<Step> steps{Step{QStringLiteral(";"), {SimpleCommand{}}}};
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isOperator) {
            // A pipe adds a command to the current step; every other operator starts a new step
            // whose connector is that operator.
            if (token.text == u"|")
                steps.last().pipeline.append(SimpleCommand{});
            else
                steps.append(Step{token.text, {SimpleCommand{}}});
            continue;
        }
        const auto match = redirect.match(token.text);
        if (!match.hasMatch()) {
            steps.last().pipeline.last().argv << token.text;
            continue;
        }
        QString target = match.captured(2);
        // The target is taken from the next token only if that token is a word; otherwise it stays
        // empty.
        if (target.isEmpty() && i + 1 < tokens.size() && !tokens[i + 1].isOperator)
            target = tokens[++i].text;
        steps.last().pipeline.last().redirects.append({match.captured(1), target});
    }
    return steps;
}

} // namespace tovr::demoscript

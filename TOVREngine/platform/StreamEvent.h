#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace tovr {

// One event of a worker's run (a login shell, an installer, a sign-in), as it reports it:
// lines and pages as they come, then one `completed` or `canceled`.
struct StreamEvent {
    struct Output {
        QString text;
        bool operator==(const Output&) const = default;
    };
    struct Completed {
        qint32 exitCode = 0;
        bool operator==(const Completed&) const = default;
    };
    struct Canceled {
        bool operator==(const Canceled&) const = default;
    };
    // A page the user must open (a sign-in's device page), with the one-time code to type
    // there when one was seen first.
    struct OpenBrowser {
        QString url;
        std::optional<QString> code;
        bool operator==(const OpenBrowser&) const = default;
    };

    std::variant<Output, Completed, Canceled, OpenBrowser> value;

    static StreamEvent output(QString text) { return {Output{std::move(text)}}; }
    static StreamEvent completed(qint32 exitCode) { return {Completed{exitCode}}; }
    static StreamEvent canceled() { return {Canceled{}}; }
    static StreamEvent openBrowser(OpenBrowser page) { return {std::move(page)}; }
    static StreamEvent openBrowser(QString url, std::optional<QString> code = {}) {
        return {OpenBrowser{std::move(url), std::move(code)}};
    }
    template <class Case> const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const StreamEvent&) const = default;
};

// Where a worker's sink form hands its events, on whatever thread it runs.
using StreamSink = std::function<void(StreamEvent)>;

} // namespace tovr

/*
 * Simulates git and GitHub's gh on the demo Mac by reading and writing files in its sandbox:
 * ~/.gitconfig holds git settings, gh's hosts.yml stands for a sign-in, and a clone's .git/config
 * records its origin URL. git() skips the leading -C/-c options and hands the verb to config,
 * clone, checkout or the credential answer; gh() answers its version and auth subcommands. File
 * changes are not made at once but queued as effects on the DemoReply, which run when the command
 * completes. A checkout's effect therefore reads the .git/config that an earlier clone's effect
 * wrote, and `git credential` answers only after both `gh auth login` and `gh auth setup-git` have
 * left their files.
 */
#include "demo/DemoGit.h"

#include "demo/DemoGitConfig.h"
#include "demo/DemoTools.h"
#include "model/catalogues/AgentSkill.h"
#include "services/GitSetup.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tovr {

DemoReply DemoGit::git(const QString& path, const QStringList& args) const {
    // git's own options come before the command; the app passes "-C <folder>" and "-c <setting>".
    QString folder;
    // `at` steps over option/value pairs; only the value of -C is kept. Example:
    // ["-C","/r","-c","x=y","checkout","abc"] ends with at=4, folder "/r", verb "checkout", rest
    // ["abc"].
    qsizetype at = 0;
    // The at + 1 bound means a trailing "-C" with no value is taken as the verb, not as an option.
    while (at + 1 < args.size() && (args[at] == u"-C" || args[at] == u"-c")) {
        if (args[at] == u"-C")
            folder = args[at + 1];
        at += 2;
    }
    // value() gives an empty string when nothing follows the options, so such a call matches no
    // verb and gets the empty reply at the end.
    const QString verb = args.value(at);
    const QStringList rest = args.mid(at + 1);
    if (verb == u"--version") {
        DemoReply reply;
        // Which git answers depends only on the executable's path: one under Homebrew's prefix
        // reports Homebrew's version, any other reports Apple's.
        reply.print(path.startsWith(DemoTools::homebrewPrefix)
                        ? QStringLiteral("git version 2.47.1")
                        : QStringLiteral("git version 2.39.5 (Apple Git-154)"));
        return reply;
    }
    if (verb == u"config")
        return config(rest);
    if (verb == u"clone")
        return clone(rest);
    if (verb == u"checkout")
        return checkout(folder, rest);
    // Only gh's helper, once gh is signed in and `gh auth setup-git` has named it, answers.
    if (verb == u"credential") {
        // The helper is looked up under the exact key that `gh auth setup-git` writes for
        // github.com in ~/.gitconfig.
        const auto helper =
            DemoGitConfig::value(QString::fromUtf8(fs->contents(globalFile())),
                                 QStringLiteral("credential.https://github.com.helper"));
        // All three must hold: a helper is set, it is recognised as gh's, and gh's hosts file
        // exists; otherwise git fails with exit 128 as if it had to prompt.
        if (!helper || !GitSetup::isGhCredentialHelper(*helper) || !fs->fileExists(ghHosts()))
            return DemoReply::failure(QStringLiteral("fatal: could not read Username for "
                                                     "'https://github.com': terminal prompts "
                                                     "disabled"),
                                      128);
        DemoReply reply;
        // Fixed credentials in git's credential key=value format, one field per line.
        reply.print(QStringLiteral("protocol=https\nhost=github.com\nusername=dev\n"
                                   "password=gho_demo"));
        return reply;
    }
    // Any other verb gets an empty default reply.
    return {};
}

QString DemoGit::globalFile() const {
    // Always the Mac's home, never the host's; config() uses it unless --file or -f names another
    // file.
    return fs->homeDirectory() + QStringLiteral("/.gitconfig");
}

QString DemoGit::ghHosts() const {
    // gh auth login writes this file, and gh auth status, gh auth setup-git and git credential all
    // test only whether it exists.
    return fs->homeDirectory() + QStringLiteral("/.config/gh/hosts.yml");
}

DemoReply DemoGit::config(const QStringList& args) const {
    // Options end at the key: what follows it is the value, even when it starts with "-".
    bool get = false;
    bool urlmatch = false;
    QString file = globalFile();
    QStringList operands;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only options before the first operand count, so ["a.b","-x"] sets a.b to "-x", while
        // ["--get","a.b"] is a query.
        if (operands.isEmpty() && arg.startsWith(u'-')) {
            get = get || arg == u"--get";
            urlmatch = urlmatch || arg == u"--get-urlmatch";
            // --file or -f as the last argument has no value and leaves the global file in place.
            if ((arg == u"--file" || arg == u"-f") && i + 1 < args.size())
                file = args[++i];
            continue;
        }
        operands << arg;
    }
    const QString key = operands.value(0);
    // An empty key has no dot either, so a bare `git config` fails here with exit 2.
    if (!key.contains(u'.'))
        return DemoReply::failure(QStringLiteral("error: key does not contain a section: ") + key,
                                  2);
    DemoReply reply;
    // A query is --get, --get-urlmatch, or a key with no value; a missing setting gives exit 1 and
    // no output.
    if (get || urlmatch || operands.size() == 1) { // a query: the value, or exit 1 when unset
        const QString text = QString::fromUtf8(fs->contents(file));
        // For a URL, the entry of its own subsection comes before the plain one.
        auto value = urlmatch ? DemoGitConfig::value(text, key.section(u'.', 0, 0) + u'.' +
                                                               operands.value(1) + u'.' +
                                                               key.section(u'.', -1))
                              : std::nullopt;
        if (!value)
            value = DemoGitConfig::value(text, key);
        if (value)
            reply.print(*value);
        else
            reply.exitCode = 1;
        return reply;
    }
    // Setting a value re-reads the file when the effect runs, so changes applied earlier by other
    // commands are kept rather than overwritten.
    reply.effects << [fs = fs, file, key, value = operands.value(1)] {
        const QString text = QString::fromUtf8(fs->contents(file));
        fs->createFile(file, DemoGitConfig::withValue(text, key, value).toUtf8());
    };
    return reply;
}

// The repositories the demo can clone are those of the catalogue's fetched skills; a clone
// holds, at the pinned revision, each such skill's folder with its SKILL.md.
DemoReply DemoGit::clone(const QStringList& args) const {
    const QStringList plain = DemoTools::operands(args);
    const QString url = plain.value(0);
    const QString target = plain.value(1);
    const QString repo =
        QUrl(url).path().mid(1).remove(QRegularExpression(QStringLiteral("(\\.git)?/?$")));
    const auto skills = AgentSkill::catalog(true);
    // A repository can be cloned only if some catalogue skill whose source is a Fetch names it.
    const bool known = std::any_of(skills.cbegin(), skills.cend(), [&](const AgentSkill& skill) {
        const auto* fetch = skill.source.as<AgentSkill::Source::Fetch>();
        return fetch && fetch->repo == repo;
    });
    if (!known)
        return DemoReply::failure(QStringLiteral("Cloning into '%1'...\nremote: Repository not "
                                                 "found.\nfatal: repository '%2/' not found")
                                      .arg(target, url),
                                  128);
    // Relative targets are refused because the sandbox paths used below must be absolute.
    if (!target.startsWith(u'/'))
        return DemoReply::failure(QStringLiteral("fatal: the demo Mac clones into full paths"),
                                  128);
    if (fs->fileExists(target))
        return DemoReply::failure(QStringLiteral("fatal: destination path '%1' already exists "
                                                 "and is not an empty directory.")
                                      .arg(target),
                                  128);
    DemoReply reply;
    // As with git, "Cloning into" goes to standard error and the progress lines to standard
    // output.
    reply.printError(QStringLiteral("Cloning into '%1'...").arg(target));
    reply.print(QStringLiteral("remote: Enumerating objects: 1204, done."), 2);
    reply.print(QStringLiteral("Receiving objects: 100% (1204/1204), 312.40 KiB, done."), 2);
    // The clone writes only .git/config with the origin URL; the skill folders appear at checkout,
    // which reads that URL back.
    reply.effects << [fs = fs, target, url] {
        fs->createFile(
            target + QStringLiteral("/.git/config"),
            DemoGitConfig::withValue({}, QStringLiteral("remote.origin.url"), url).toUtf8());
    };
    return reply;
}

DemoReply DemoGit::checkout(const QString& folder, const QStringList& args) const {
    const QString revision = DemoTools::operands(args).value(0);
    const auto skills = AgentSkill::catalog(true);
    // The clone is made when its command completes, so its repository is read then.
    QList<AgentSkill::Source::Fetch> pinned;
    // The revision must be at least 7 characters and a prefix of a skill's pin; every skill
    // sharing that pin is collected, whatever its repository.
    for (const AgentSkill& skill : skills)
        if (const auto* fetch = skill.source.as<AgentSkill::Source::Fetch>();
            fetch && revision.size() >= 7 && fetch->pin.startsWith(revision))
            pinned << *fetch;
    // The folder comes only from git's -C option, so a checkout without an absolute -C fails like
    // an unknown revision, with exit 1.
    if (pinned.isEmpty() || !folder.startsWith(u'/'))
        return DemoReply::failure(
            QStringLiteral("error: pathspec '%1' did not match any file(s) known to git")
                .arg(revision),
            1);
    DemoReply reply;
    reply.printError(QStringLiteral("HEAD is now at %1 Pinned revision").arg(revision.left(7)));
    // The origin URL is read when the effect runs, after the clone's own effect has written
    // .git/config.
    reply.effects << [fs = fs, folder, pinned] {
        const QString url =
            DemoGitConfig::value(QString::fromUtf8(fs->contents(folder + "/.git/config")),
                                 QStringLiteral("remote.origin.url"))
                .value_or(QString());
        for (const auto& fetch : pinned) {
            // Only pinned skills whose repository starts the URL's path are written: path
            // "/org/skills.git" matches repo "org/skills".
            if (!QUrl(url).path().startsWith(u'/' + fetch.repo))
                continue;
            // The skill's name is the last part of its subpath: "skills/pdf" gives "pdf".
            const QString name = fetch.subpath.section(u'/', -1);
            fs->createFile(folder + u'/' + fetch.subpath + QStringLiteral("/SKILL.md"),
                           QStringLiteral("---\nname: %1\ndescription: The %1 skill, as the demo "
                                          "Mac fetches it at %2.\n---\n\n# %1\n")
                               .arg(name, fetch.pin)
                               .toUtf8());
        }
    };
    return reply;
}

DemoReply DemoGit::gh(const QString& path, const QStringList& args) const {
    DemoReply reply;
    const QString hosts = ghHosts();
    if (args.value(0) == u"--version") {
        reply.print(DemoTools::versionLine(QStringLiteral("gh")));
    } else if (args.value(0) == u"auth" && args.value(1) == u"status") {
        // Signed in means only that hosts.yml exists; its contents are not read.
        if (!fs->fileExists(hosts))
            return DemoReply::failure(
                QStringLiteral("You are not logged into any GitHub hosts. To log in, "
                               "run: gh auth login"),
                1);
        reply.print(QStringLiteral("github.com"));
        reply.print(QString::fromUtf8("  ✓ Logged in to github.com account dev (keyring)"));
        reply.print(QStringLiteral("  - Active account: true"));
        reply.print(QStringLiteral("  - Git operations protocol: https"));
    } else if (args.value(0) == u"auth" && args.value(1) == u"login") {
        // The sign-in succeeds without any input; its effect writes hosts.yml readable by the
        // owner only (0600).
        reply.print(QStringLiteral("! First copy your one-time code: 3F2A-9C1B"), 1);
        reply.print(QStringLiteral("Open this URL to continue in your web browser: "
                                   "https://github.com/login/device"));
        reply.print(QString::fromUtf8("✓ Authentication complete."), 8);
        reply.print(QStringLiteral("- gh config set -h github.com git_protocol https"), 1);
        reply.print(QString::fromUtf8("✓ Configured git protocol"));
        reply.print(QString::fromUtf8("✓ Logged in as dev"), 1);
        reply.effects << [fs = fs, hosts] {
            fs->createFile(hosts, "github.com:\n    user: dev\n    git_protocol: https\n", 0600);
        };
    } else if (args.value(0) == u"auth" && args.value(1) == u"setup-git") {
        // setup-git needs the hosts file, as `gh auth status` does.
        if (!fs->fileExists(hosts))
            return DemoReply::failure(
                QStringLiteral("You are not logged into any GitHub hosts. To log in, "
                               "run: gh auth login"),
                1);
        // As gh does: git asks gh, by the path it was started with, for both GitHub hosts.
        reply.effects << [fs = fs, file = globalFile(), path] {
            QString text = QString::fromUtf8(fs->contents(file));
            for (const char* host : {"github.com", "gist.github.com"})
                text = DemoGitConfig::withValue(
                    text, QStringLiteral("credential.https://%1.helper").arg(QLatin1String(host)),
                    u'!' + path + QStringLiteral(" auth git-credential"));
            fs->createFile(file, text.toUtf8());
        };
    }
    return reply;
}

} // namespace tovr

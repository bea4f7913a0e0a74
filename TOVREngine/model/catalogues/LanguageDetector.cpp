/*
 * Words a language's detection result and builds the install fixes for a chosen set of languages.
 * detect hands the file system to the language's row, which decides the status. remediations
 * decides once whether mise is needed, and that choice picks the install kind for every row.
 */
#include "model/catalogues/LanguageDetector.h"

#include "model/catalogues/LanguageRow.h"

#include <algorithm>
#include <ostream>

namespace tovr {

std::optional<QString> LanguageDetector::Status::text() const {
    if (const auto* setUp = as<AlreadySetUp>())
        return QStringLiteral("already set up (") + setUp->name + QStringLiteral(")");
    if (const auto* other = as<ManagedByOther>())
        return QStringLiteral("managed by ") + other->name +
               QString::fromUtf8(" — installing ours may conflict");
    if (as<UnmanagedInstall>())
        return QStringLiteral("upgrade recommended (an outdated system install was found)");
    // NotInstalled falls through here, so no line is shown under an absent language.
    return std::nullopt;
}

LanguageDetector::Status LanguageDetector::detect(TOVRLanguage language) const {
    // fs must be set, because it is dereferenced without a check.
    return LanguageRow::of(language).detect(LanguageRow::Probe(*fs));
}

QList<SetupRemediation> LanguageDetector::remediations(const QSet<TOVRLanguage>& chosen) {
    QList<SetupRemediation> fixes;
    const auto rows = LanguageRow::inInstallOrder();
    // For example, Python alone, whose row does not need mise, gets a plain install. Python plus
    // Rust has size 2, so mise comes in and both rows use installAlongsideMise.
    const bool needsMise =
        chosen.size() > 1 || std::any_of(rows.begin(), rows.end(), [&](const LanguageRow* row) {
            return chosen.contains(row->language) && row->needsMise();
        });
    // Runs twice, split by installsBeforeMise, so the rows flagged true come before the mise fix
    // and the rest come after it, each half in install order.
    const auto add = [&](bool beforeMise) {
        for (const LanguageRow* row : rows)
            if (row->installsBeforeMise == beforeMise && chosen.contains(row->language))
                fixes << SetupRemediation::ofKind(needsMise ? row->installAlongsideMise
                                                            : row->install);
    };
    add(true);
    if (needsMise)
        fixes << SetupRemediation::installMise();
    add(false);
    return fixes;
}

void PrintTo(const LanguageDetector::Status& status, std::ostream* os) {
    using S = LanguageDetector::Status;
    // Words differ from text(): for example, UnmanagedInstall prints as "installed by hand".
    if (const auto* ours = status.as<S::AlreadySetUp>())
        *os << "already set up with " << ours->name.toStdString();
    else if (const auto* other = status.as<S::ManagedByOther>())
        *os << "managed by " << other->name.toStdString();
    else
        *os << (status.as<S::NotInstalled>() ? "not installed" : "installed by hand");
}

} // namespace tovr

#pragma once

#include <QString>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// What the settings need of the app's fonts: which families the app can show, and loading one
// before a theme that uses it is installed.
class FontAccess {
public:
    virtual ~FontAccess();
    // The family when the app can show it, else the default family "Onest".
    virtual QString resolve(const QString &family) const = 0;
    // Loads the family once per run; a failure is logged, never thrown.
    virtual QCoro::Task<void> ensureFontLoaded(QString family) = 0;
};

// Used until the font list is plugged in: every family that is not blank is taken as it is,
// and nothing needs loading.
class PassThroughFonts : public FontAccess {
public:
    QString resolve(const QString &family) const override;
    QCoro::Task<void> ensureFontLoaded(QString family) override;
};

} // namespace kirt

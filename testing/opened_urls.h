#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace kirt::testing {

// While it lives, catches every http and https address that the code under test asks the desktop to
// open, instead of starting a browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url);
};

} // namespace kirt::testing

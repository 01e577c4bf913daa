/*
 * Gives the web dialog its stateless rules: the size of its box, the text form of a page's
 * message, the origin comparison and the script that connects a page to the app. The script's
 * calls arrive at the bridge object, and their replies find the waiting promise by request id.
 */
#include "web_view_rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double boxShare = 0.9;
constexpr double minWidth = 320;
constexpr double maxWidth = 1100;
constexpr double minHeight = 400;
constexpr double maxHeight = 820;

int defaultPort(const QUrl &url)
{
    if (url.scheme() == u"https")
        return 443;
    if (url.scheme() == u"http")
        return 80;
    // Other schemes have no default here, so two addresses without a port both yield -1 and agree
    // on it.
    return -1;
}

} // namespace

QSizeF webViewBoxSize(QSizeF window)
{
    // A 1040 by 640 window gives 936 by 576. For 300 by 300 both sides come to 270 and are raised
    // to 320 and 400, so the box can exceed a small window.
    return {std::clamp(boxShare * window.width(), minWidth, maxWidth),
        std::clamp(boxShare * window.height(), minHeight, maxHeight)};
}

QString webMessageText(const QJsonValue &message)
{
    switch (message.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::String:
        return message.toString();
    case QJsonValue::Bool:
        return message.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return message.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(message.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An https address without a port equals one with 443 but not one with 8443. An address
    // without a host matches nothing, itself included.
    return a.isValid() && b.isValid() && a.scheme() == b.scheme() && !a.host().isEmpty()
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString webViewAdapterScript()
{
    // Calls made before the channel is up wait in a queue, which is run once the bridge object
    // arrives; until then connect retries every 10 ms. A null answer resolves to undefined, as
    // does an unknown handler name. The first line keeps a second run from replacing the pending
    // promises.
    return uR"js((function () {
  if (window.kirt) return;
  var pending = {};
  var nextId = 1;
  var bridge = null;
  var waiting = [];
  function withBridge(fn) { if (bridge) fn(bridge); else waiting.push(fn); }
  function connect() {
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 10);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.kirtBridge;
      bridge.dataAnswered.connect(function (id, value) {
        var resolve = pending[id];
        if (!resolve) return;
        delete pending[id];
        resolve(value === null ? undefined : value);
      });
      var queued = waiting;
      waiting = [];
      queued.forEach(function (fn) { fn(bridge); });
      window.dispatchEvent(new Event('kirtready'));
    });
  }
  window.kirt = {
    callHandler: function (name) {
      var args = Array.prototype.slice.call(arguments, 1);
      return new Promise(function (resolve) {
        if (name === 'kirt') {
          withBridge(function (b) { b.post(args.length > 0 && args[0] !== undefined ? args[0] : null); resolve(undefined); });
        } else if (name === 'kirtData') {
          var id = nextId++;
          pending[id] = resolve;
          withBridge(function (b) { b.requestData(id); });
        } else {
          resolve(undefined);
        }
      });
    }
  };
  connect();
})();
)js"_s;
}

} // namespace kirt

#pragma once
// An entry of the host's strip of external devices: an icon that runs an action.
#include <QPixmap>
#include <QString>

class IExternalDeviceProvider {
public:
  virtual ~IExternalDeviceProvider() = default;
  virtual bool isAvailable() const = 0;
  virtual QPixmap getIcon() const = 0;
  virtual QString getActionName() const = 0;
  virtual int getDeviceType() const = 0;
};

/*
 * Saves a copy of the view's picture, so later frames cannot change it during the PNG encoding.
 */
#include "picture_saver.h"

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "com/hresult.h"
#include "movie_view.h"
#include "root_manager.h"

namespace memo {

int savePicture(_FRAME_CONTEXT* context, const char* path) {
  if (!context || !context->view) return E_FAIL;
  QImage* copy = nullptr;
  const int result = context->view->getBitmapCopy(&copy);
  // Takes ownership before the result is checked, so each return below frees the copy.
  std::unique_ptr<QImage> picture(copy);
  if (result != 0) return result;
  if (!path || !*path || !picture) return E_FAIL;
  // The file appears only once the whole picture is written.
  QSaveFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::WriteOnly) || !picture->save(&file, "PNG") || !file.commit()) return E_FAIL;
  return 0;
}

}  // namespace memo

/*
 * Registers the player's message texts with the string table on first use and looks them up by id
 * as UTF-8.
 */
#include "player_strings.h"

#include <QString>

#include "wox/guiutil.h"

namespace memo {

void registerPlayerStrings() {
  // The initialiser of a local static runs once, even with concurrent callers, so repeated calls
  // add nothing.
  static const bool registered = [] {
    wox::registerStringTable({
        {IDS_DOC_TEMPLATE,
         u"ZamoPlayer\n\nZamoPlayer\nZamoPlayer ファイル (*.vp)\n.vp\nZamoPlayer.Document\nZamoPlayer Document"},
        {IDS_DEVICE_INIT_FAILED,
         u"外部映像機器の初期化に失敗しました。\n外部映像機器をPCに未接続の場合は、接続してから操作を行ってください。(VD005)"},
        {IDS_START_FAILED, u"起動できませんでした。(VD002)"},
        {IDS_DEVICE_UNSUPPORTED, u"未サポートの外部映像機器です。(VD007)"},
        {IDS_MOVIE_UNSUPPORTED,
         u"未サポートのムービーファイルです。\nPC画面を選択し、Windows Media Playerでオープンしてください。(VD006)"},
        {IDS_DEVICE_NOT_FOUND, u"外部映像機器が見つかりません。(VD004)"},
        {IDS_VIDEO_START_FAILED,
         u"ビデオの開始に失敗しました。\ngrabber.axの設定が行われていないか、Direct XまたはMedia Playerのバージョンが古い可能性があります。\n"
         u"再インストールしても正常に動作しない場合は、動作条件の確認をしてください。(VD009)"},
        {IDS_PICTURE_FAILED,
         u"ビデオからの画像の生成に失敗しました。\nビデオ再生の開始を待って再試行してください。(VD013)"},
        {IDS_PROCESS_FAILED, u"処理に失敗しました。(VD001)"},
        {IDS_MAIN_TITLE, u"Dravelin Software"},
        {IDS_SAVE_FILTER, u"Png File|*.png||"},
        {IDS_SAVE_TITLE, u"名前を付けて保存"},
    });
    return true;
  }();
  (void)registered;
}

std::string loadText(unsigned id) {
  // Registering here spares callers a set-up call before their first lookup.
  registerPlayerStrings();
  std::u16string text;
  // A zero result becomes an empty string rather than an error.
  if (wox::loadString(text, id) == 0) return std::string();
  // The table is UTF-16; in the UTF-8 result a Japanese character takes several bytes, so its
  // length is not a character count.
  return QString::fromStdU16String(text).toStdString();
}

}  // namespace memo

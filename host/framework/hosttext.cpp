/*
 * Translates the host's interface texts, with the English text itself as the lookup key.
 * hostText() returns the Japanese entry when the locale setting is ja and otherwise gives back the
 * English it was given, which also happens for a text without an entry. The undo and redo labels
 * go through the same table twice when a step is named, once for the pattern and once for the
 * step.
 */
#include "velliqor/hosttext.h"

#include <QHash>

#include "velliqor/core.h"

namespace velliqor {
namespace {

// Built once, on the first call that needs it, and then shared by reference. Keys must match the
// English at the call site to the letter, punctuation and line breaks included, or the text stays
// English. Placeholders such as %1 must survive in the translation, because they are filled in
// after the lookup.
const QHash<QString, QString>& japanese() {
  static const QHash<QString, QString> table = [] {
    const char* const pairs[][2] = {
        // The window: menus, strips, the topics list.
        {"Edit", "編集"},
        {"Close page", "ページを閉じる"},
        {"Insert", "挿入"},
        {"Tools", "ツール"},
        {"Accessories", "アクセサリ"},
        {"View", "表示"},
        {"Settings", "設定"},
        {"Language", "言語"},
        {"Plug-ins", "プラグイン"},
        {"External devices", "外部機器"},
        {"Board tools", "ボードツール"},
        {"Topics", "トピック"},
        {"Whiteboard", "ホワイトボード"},
        {"Desktop", "デスクトップ"},
        {"About", "バージョン情報"},
        {"Help", "ヘルプ"},
        {"Previous page", "前のページ"},
        {"Next page", "次のページ"},
        {"page %1 of %2", "%1 / %2 ページ"},
        // The board tools.
        {"Pen", "ペン"},
        {"Highlighter", "蛍光ペン"},
        {"Handwriting Pen", "手書きペン"},
        {"Eraser", "消しゴム"},
        {"Select", "選択"},
        // The plug-ins that come with the board, by their own names.
        {"zamotopicplugin", "書画カメラ"},
        {"dizuvururu", "三角定規"},
        {"slotdigits", "乱数"},
        {"HandwritingRecognition", "手書き文字認識"},
        {"jigsawtool", "パズル"},
        // Undo and redo, and the steps they name.
        {"Undo", "元に戻す"},
        {"Redo", "やり直し"},
        {"Undo %1", "%1を元に戻す"},
        {"Redo %1", "%1をやり直す"},
        {"Pen Stroke", "ペンの描画"},
        {"Highlighter Stroke", "蛍光ペンの描画"},
        {"Handwriting", "手書き"},
        {"Erase", "消去"},
        {"Convert Handwriting", "手書き文字の変換"},
        {"Insert Text", "テキストの挿入"},
        {"Insert Picture", "画像の挿入"},
        {"Draw Line", "直線の描画"},
        {"Delete", "削除"},
        {"Change", "変更"},
        {"Edit Page", "ページの編集"},
        // Handwriting recognition.
        {"Recognize Handwriting", "手書き文字認識"},
        {"Handwriting Recognition", "手書き文字認識"},
        {"Select the ink to recognize, or write it with the handwriting pen.",
         "認識するインクを選択するか、手書きペンで書いてください。"},
        {"No handwriting recognizer is available.", "使用できる手書き文字認識エンジンがありません。"},
        {"The handwriting could not be recognized.", "手書き文字を認識できませんでした。"},
        // Settings.
        {"Calibrate", "キャリブレーション"},
        {"Calibration lines a touch board's pen up with the picture on the screen. No pen device that needs "
         "calibrating is connected to this board, so there is nothing to adjust.",
         "キャリブレーションは、タッチボードのペン位置を画面の表示に合わせる機能です。"
         "このボードにはキャリブレーションが必要なペン機器が接続されていないため、調整するものはありません。"},
        {"The language cannot be saved. It holds until the Dravelin Software ends. The settings file cannot be "
         "written:\n%1",
         "言語の設定を保存できません。選んだ言語は Dravelin Software を終了するまで有効です。"
         "設定ファイルに書き込めません:\n%1"},
        // Start-up.
        {"These plug-ins could not be loaded:", "次のプラグインを読み込めませんでした："},
    };
    QHash<QString, QString> map;
    // insert() replaces, so if a key were listed twice the later pair would win.
    for (const auto& pair : pairs) map.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    return map;
  }();
  return table;
}

QString historyLabel(const char* bare, const char* withStep, const QString& step) {
  if (step.isEmpty()) return hostText(QString::fromLatin1(bare));
  // The pattern is looked up before the step is filled in, since the table holds "Undo %1" but no
  // entry for a finished label. For "Pen Stroke" under ja the undo label becomes ペンの描画を元に戻す; a
  // step without an entry goes in untranslated.
  return hostText(QString::fromLatin1(withStep)).arg(hostText(step));
}

}  // namespace

// The setting is asked for on each call and not cached here. The match is exact, so a value such
// as ja_JP would leave the interface in English.
bool japaneseInterface() { return CVelliqorCore::currentLocaleSetting() == QLatin1String("ja"); }

QString hostText(const QString& english) {
  return japaneseInterface() ? japanese().value(english, english) : english;
}

QString undoLabel(const QString& step) { return historyLabel("Undo", "Undo %1", step); }
QString redoLabel(const QString& step) { return historyLabel("Redo", "Redo %1", step); }

}  // namespace velliqor

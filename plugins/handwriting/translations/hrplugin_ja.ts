<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Settings</name>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Use Windows Handwriting Text Recognition</source>
        <translation>Windows の手書き文字認識を使用する</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>Notification</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>Restart the Dravelin Software in order to reflect the setting</source>
        <translation>設定を反映するには Dravelin Software を再起動してください</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CAboutAppWnd</name>
    <message>
        <source>About Plugins</source>
        <translation>プラグインについて</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CInkReader</name>
    <message>
        <source>The help page is not installed. It belongs at:
%1</source>
        <translation>ヘルプページがインストールされていません。本来の場所:
%1</translation>
    </message>
    <message>
        <source>The help page cannot be opened on this desktop. Open it in a web browser:
%1</source>
        <translation>このデスクトップではヘルプページを開けません。Web ブラウザーで次のファイルを開いてください:
%1</translation>
    </message>
    <message>
        <source>The setting cannot be saved. It holds until the Dravelin Software ends. The settings file cannot be written:
%1</source>
        <translation>設定を保存できません。設定は Dravelin Software を終了するまで有効です。設定ファイルに書き込めません:
%1</translation>
    </message>
</context>
</TS>

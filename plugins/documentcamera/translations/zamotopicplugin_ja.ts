<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CZamoOhcOpenAction</name>
    <message>
        <source>Zamo Device</source>
        <translation>ザモ デバイス</translation>
    </message>
    <message>
        <source>Cannot open zamo device. Please make sure it is connected.</source>
        <translation>ザモ デバイスを開けません。接続されていることを確認してください。</translation>
    </message>
</context>
<context>
    <name>CContextbarZamoOhc</name>
    <message>
        <source>Screenshot</source>
        <translation>スクリーンショット</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>再生/一時停止</translation>
    </message>
    <message>
        <source>Scale Up</source>
        <translation>拡大表示</translation>
    </message>
    <message>
        <source>Scale Down</source>
        <translation>縮小表示</translation>
    </message>
    <message>
        <source>Auto Focus</source>
        <translation>オートフォーカス</translation>
    </message>
    <message>
        <source>Brightness(Darken)</source>
        <translation>明るさ(暗く)</translation>
    </message>
    <message>
        <source>Brightness(Brighten)</source>
        <translation>明るさ(明るく)</translation>
    </message>
    <message>
        <source>Zoom IN</source>
        <translation>ズームイン</translation>
    </message>
    <message>
        <source>Zoom OUT</source>
        <translation>ズームアウト</translation>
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
    <name>PictureWatch</name>
    <message>
        <source>The camera is not connected.</source>
        <translation>カメラが接続されていません。</translation>
    </message>
</context>
<context>
    <name>CTopicZamoOhc</name>
    <message>
        <source>No picture came from the camera. Nothing was captured.</source>
        <translation>カメラから画像が届きませんでした。キャプチャしていません。</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Please select a device:</source>
        <translation>デバイスを選択してください:</translation>
    </message>
</context>
</TS>

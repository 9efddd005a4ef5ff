<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
    <name>CClickerAction</name>
    <message>
        <source>Dravelin QM-R5</source>
        <translation>Dravelin QM-R5</translation>
    </message>
    <message>
        <source>Dravelin QM-R5 Launcher</source>
        <translation>Dravelin QM-R5 ランチャー</translation>
    </message>
    <message>
        <source>Dravelin QM-R5 is not found.</source>
        <translation>Dravelin QM-R5 が見つかりません。</translation>
    </message>
</context>
</TS>

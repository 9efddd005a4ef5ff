<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CRndNumAction</name>
    <message>
        <source>RandomNumber</source>
        <translation>乱数</translation>
    </message>
</context>
<context>
    <name>CRandGene</name>
    <message>
        <source>RandomNumber</source>
        <translation>乱数</translation>
    </message>
    <message>
        <source>Close Tool</source>
        <translation>ツールを閉じる</translation>
    </message>
    <message>
        <source>Click Rotate</source>
        <translation>クリックで回転</translation>
    </message>
    <message>
        <source>Start Rotate</source>
        <translation>引いて回転</translation>
    </message>
    <message>
        <source>Increase Item</source>
        <translation>桁を増やす</translation>
    </message>
    <message>
        <source>Decrease Item</source>
        <translation>桁を減らす</translation>
    </message>
    <message>
        <source>Drag Digit</source>
        <translation>数字をドラッグ</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>RandomNumber settings</source>
        <translation>乱数の設定</translation>
    </message>
    <message>
        <source>default number of figures</source>
        <translation>既定の桁数</translation>
    </message>
</context>
<context>
    <name>CSettingsWnd</name>
    <message>
        <source>error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Input check error.</source>
        <translation>入力チェックエラー。</translation>
    </message>
    <message>
        <source>Digit check error.</source>
        <translation>数字チェックエラー。</translation>
    </message>
    <message>
        <source>Range check error.</source>
        <translation>範囲チェックエラー。</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>設定を保存できませんでした。</translation>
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
</TS>

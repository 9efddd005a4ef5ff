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
    <name>CPuzzleAction</name>
    <message>
        <source>Puzzle</source>
        <translation>パズル</translation>
    </message>
</context>
<context>
    <name>PuzzleWindow</name>
    <message>
        <source>Puzzle</source>
        <translation>パズル</translation>
    </message>
    <message>
        <source>No image.</source>
        <translation>画像がありません。</translation>
    </message>
    <message>
        <source>Puzzle Completed</source>
        <translation>パズル完成</translation>
    </message>
    <message>
        <source>Congratulations!
You have completed the puzzle!</source>
        <translation>おめでとうございます！
パズルが完成しました！</translation>
    </message>
</context>
</TS>

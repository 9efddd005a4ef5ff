<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CAboutAppWnd</name>
    <message>
        <source>About Plugins</source>
        <translation>About Plugins</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>CPuzzleAction</name>
    <message>
        <source>Puzzle</source>
        <translation>Puzzle</translation>
    </message>
</context>
<context>
    <name>PuzzleWindow</name>
    <message>
        <source>Puzzle</source>
        <translation>Puzzle</translation>
    </message>
    <message>
        <source>No image.</source>
        <translation>No image.</translation>
    </message>
    <message>
        <source>Puzzle Completed</source>
        <translation>Puzzle Completed</translation>
    </message>
    <message>
        <source>Congratulations!
You have completed the puzzle!</source>
        <translation>Congratulations!
You have completed the puzzle!</translation>
    </message>
</context>
</TS>

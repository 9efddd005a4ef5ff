<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CRndNumAction</name>
    <message>
        <source>RandomNumber</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRandGene</name>
    <message>
        <source>RandomNumber</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Rotate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag Digit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>RandomNumber settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>default number of figures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSettingsWnd</name>
    <message>
        <source>error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input check error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digit check error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range check error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAboutAppWnd</name>
    <message>
        <source>About Plugins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

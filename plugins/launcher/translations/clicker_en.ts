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
    <name>CClickerAction</name>
    <message>
        <source>Dravelin QM-R5</source>
        <translation>Dravelin QM-R5</translation>
    </message>
    <message>
        <source>Dravelin QM-R5 Launcher</source>
        <translation>Dravelin QM-R5 Launcher</translation>
    </message>
    <message>
        <source>Dravelin QM-R5 is not found.</source>
        <translation>Dravelin QM-R5 is not found.</translation>
    </message>
</context>
</TS>

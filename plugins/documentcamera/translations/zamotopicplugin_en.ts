<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CZamoOhcOpenAction</name>
    <message>
        <source>Zamo Device</source>
        <translation>Zamo Device</translation>
    </message>
    <message>
        <source>Cannot open zamo device. Please make sure it is connected.</source>
        <translation>Cannot open zamo device. Please make sure it is connected.</translation>
    </message>
</context>
<context>
    <name>CContextbarZamoOhc</name>
    <message>
        <source>Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Scale Up</source>
        <translation>Scale Up</translation>
    </message>
    <message>
        <source>Scale Down</source>
        <translation>Scale Down</translation>
    </message>
    <message>
        <source>Auto Focus</source>
        <translation>Auto Focus</translation>
    </message>
    <message>
        <source>Brightness(Darken)</source>
        <translation>Brightness(Darken)</translation>
    </message>
    <message>
        <source>Brightness(Brighten)</source>
        <translation>Brightness(Brighten)</translation>
    </message>
    <message>
        <source>Zoom IN</source>
        <translation>Zoom IN</translation>
    </message>
    <message>
        <source>Zoom OUT</source>
        <translation>Zoom OUT</translation>
    </message>
</context>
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
    <name>PictureWatch</name>
    <message>
        <source>The camera is not connected.</source>
        <translation>The camera is not connected.</translation>
    </message>
</context>
<context>
    <name>CTopicZamoOhc</name>
    <message>
        <source>No picture came from the camera. Nothing was captured.</source>
        <translation>No picture came from the camera. Nothing was captured.</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Please select a device:</source>
        <translation>Please select a device:</translation>
    </message>
</context>
</TS>

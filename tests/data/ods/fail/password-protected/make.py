#!/usr/bin/python3
# Saves a small sheet with the password "geheim" through LibreOffice Calc 7.4, driven by
# python3-uno, as input.ods. Run: /usr/bin/python3 make.py
import os
import subprocess
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


profile = tempfile.mkdtemp()
office = subprocess.Popen(["soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                           "--accept=pipe,name=pairsheetfixture;urp;"])
try:
    resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
    for _ in range(100):
        try:
            context = resolver.resolve(
                "uno:pipe,name=pairsheetfixture;urp;StarOffice.ComponentContext")
            break
        except Exception:
            time.sleep(0.3)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    document = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = document.Sheets.getByIndex(0)
    sheet.getCellByPosition(0, 0).setString("Geheim")
    sheet.getCellByPosition(1, 0).setValue(1000)
    document.storeToURL(uno.systemPathToFileUrl(os.path.join(HERE, "input.ods")),
                        (prop("FilterName", "calc8"), prop("Password", "geheim")))
    document.close(True)
finally:
    office.terminate()
    office.wait()

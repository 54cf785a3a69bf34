#!/usr/bin/env python3
"""Prints one worksheet of a workbook as JSON, as openpyxl reads it: the reader the export
tests trust because the project did not write it.

Usage: dump_sheet.py WORKBOOK [SHEET]   (SHEET defaults to "sheet1", matched without case)

Output: {"sheets": [names], "cells": [[row, column, value], ...], "filled": [[row, column,
"RRGGBB"], ...], "charts": [{"type": ..., "logBaseY": ..., "series": [[x ref, y ref], ...]}],
"rowHeights": [[row, points], ...], "columnWidths": [[column, characters], ...] (columns of a set
width), "chartCaches": [[[x values], [y values]] per series of
every chart part, read from the chart XML itself]}
"""
import json
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

import openpyxl


def main():
    path = sys.argv[1]
    wanted = sys.argv[2] if len(sys.argv) > 2 else "sheet1"
    book = openpyxl.load_workbook(path)
    names = {name.lower(): name for name in book.sheetnames}
    sheet = book[names[wanted.lower()]]
    cells, filled = [], []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells.append([cell.row, cell.column, cell.value])
            if cell.fill is not None and cell.fill.fill_type == "solid":
                filled.append([cell.row, cell.column, str(cell.fill.fgColor.rgb)[-6:]])
    charts = []
    for chart in getattr(sheet, "_charts", []):
        series = [[s.xVal.numRef.f if s.xVal is not None and s.xVal.numRef is not None else None,
                   s.yVal.numRef.f if s.yVal is not None and s.yVal.numRef is not None else None]
                  for s in chart.series]
        scaling = getattr(chart.y_axis, "scaling", None)
        charts.append({"type": chart.tagname,
                       "logBaseY": getattr(scaling, "logBase", None),
                       "series": series})
    caches = []
    ns = {"c": "http://schemas.openxmlformats.org/drawingml/2006/chart"}
    with zipfile.ZipFile(path) as package:
        for part in sorted(n for n in package.namelist() if n.startswith("xl/charts/chart")):
            root = ElementTree.fromstring(package.read(part))
            for ser in root.iterfind(".//c:ser", ns):
                def cached(axis):
                    points = ser.findall("c:%s/c:numRef/c:numCache/c:pt" % axis, ns)
                    ordered = sorted(points, key=lambda p: int(p.get("idx")))
                    return [float(p.find("c:v", ns).text) for p in ordered]
                caches.append([cached("xVal"), cached("yVal")])
    heights = [[row, dim.height] for row, dim in sorted(sheet.row_dimensions.items()) if dim.height is not None]
    widths = []
    for dim in sheet.column_dimensions.values():
        if dim.customWidth and dim.min is not None:
            widths.extend([column, dim.width] for column in range(dim.min, dim.max + 1))
    json.dump({"sheets": book.sheetnames, "cells": cells, "filled": filled, "charts": charts,
               "rowHeights": heights, "columnWidths": sorted(widths), "chartCaches": caches}, sys.stdout)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints a workbook's sheets and their non-empty cells as JSON: {"sheets": [names],
"cells": {sheet: {"A1": ["s" or "n", value]}}}, as a spreadsheet program reads them."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": book.sheetnames, "cells": {}}
for sheet in book.worksheets:
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = [cell.data_type, cell.value]
    out["cells"][sheet.title] = cells
json.dump(out, sys.stdout, default=str)
